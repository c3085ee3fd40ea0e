#!/usr/bin/python3
"""Self-test of the local provisioning + EST service, so the engine's tests can trust it."""

import base64
import datetime
import http.client
import json
import os
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.serialization import pkcs7
from cryptography.x509.oid import NameOID

HERE = os.path.dirname(os.path.abspath(__file__))


class ServiceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="palvine-service-")
        cls.log = open(os.path.join(cls.dir, "service.log"), "wb")
        cls.process = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "provisioning_service.py"),
                                        "--dir", cls.dir], stdout=cls.log, stderr=subprocess.STDOUT)
        ready = os.path.join(cls.dir, "ready.json")
        deadline = time.monotonic() + 30
        while not os.path.exists(ready):
            if cls.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("service did not start")
            time.sleep(0.01)
        with open(ready) as source:
            info = json.load(source)
        cls.port = info["port"]
        cls.base = info["base"]
        cls.context = ssl.create_default_context(cafile=info["ca"])
        cls.context.set_alpn_protocols(["http/1.1"])
        cls.ca = cls.load_pem("ca")

    @classmethod
    def tearDownClass(cls):
        cls.process.send_signal(signal.SIGTERM)
        cls.process.wait(10)
        cls.log.close()
        shutil.rmtree(cls.dir, ignore_errors=True)

    @classmethod
    def load_pem(cls, name):
        with open(os.path.join(cls.dir, name + ".pem"), "rb") as source:
            return x509.load_pem_x509_certificate(source.read())

    def setUp(self):
        self.scenario({})
        journal = os.path.join(self.dir, "journal.jsonl")
        if os.path.exists(journal):
            os.unlink(journal)

    def scenario(self, value):
        path = os.path.join(self.dir, "scenario.json")
        with open(path + ".tmp", "w") as out:
            json.dump(value, out)
        os.rename(path + ".tmp", path)

    def journal(self):
        path = os.path.join(self.dir, "journal.jsonl")
        if not os.path.exists(path):
            return []
        with open(path) as source:
            return [json.loads(line) for line in source if line.strip()]

    def request(self, method, target, headers=(), body=None):
        connection = http.client.HTTPSConnection("127.0.0.1", self.port, context=self.context, timeout=20)
        try:
            connection.putrequest(method, target, skip_accept_encoding=True)
            for name, value in headers:
                connection.putheader(name, value)
            if body is not None:
                connection.putheader("Content-Length", str(len(body)))
            connection.endheaders(body)
            response = connection.getresponse()
            try:
                data = response.read()
            except http.client.IncompleteRead as partial:
                data = partial.partial
                response.incomplete = True
            return response, data
        finally:
            connection.close()

    def certs(self, body):
        return pkcs7.load_der_pkcs7_certificates(base64.b64decode(body))

    def csr(self, key=None):
        key = key or ec.generate_private_key(ec.SECP256R1())
        request = (x509.CertificateSigningRequestBuilder()
                   .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "TZP-Test")]))
                   .sign(key, hashes.SHA256()))
        return key, base64.b64encode(request.public_bytes(serialization.Encoding.DER))

    # ---- EST ----

    def test_cacerts_in_the_chosen_order_and_encodings(self):
        response, body = self.request("GET", "/est/cacerts")
        self.assertEqual(response.status, 200)
        self.assertEqual(response.getheader("Content-Type"), "application/pkcs7-mime")
        self.assertEqual(self.certs(body), [self.ca])

        order = ["other", "ca", "issuing"]
        self.scenario({"cacerts": {"est": {"pkcs7": order}}})
        _, one_line = self.request("GET", "/est/cacerts")
        self.assertNotIn(b"\n", one_line)
        self.assertEqual(self.certs(one_line), [self.load_pem(name) for name in order])

        self.scenario({"cacerts": {"est": {"pkcs7": order, "encoding": "base64_lines"}}})
        _, wrapped = self.request("GET", "/est/cacerts")
        lines = wrapped.split(b"\r\n")
        self.assertEqual(lines[-1], b"")
        self.assertTrue(all(len(line) == 76 for line in lines[:-2]))
        self.assertTrue(0 < len(lines[-2]) <= 76)
        self.assertNotIn(b"\n", b"".join(lines))
        self.assertEqual(b"".join(lines), one_line)

        self.scenario({"cacerts": {"est": {"pkcs7": order, "encoding": "der"}}})
        _, der = self.request("GET", "/est/cacerts")
        self.assertEqual(der, base64.b64decode(one_line))

        self.scenario({"cacerts": {"est": {"pkcs7": []}}})
        _, empty = self.request("GET", "/est/cacerts")
        self.assertEqual(self.certs(empty), [])

    def test_csrattrs_from_structure_or_bytes(self):
        _, body = self.request("GET", "/est/csrattrs")
        self.assertEqual(base64.b64decode(body).hex(),
                         "3021301506072a8648ce3d0201310a06082a8648ce3d030107"
                         "06082a8648ce3d040302")
        self.scenario({"csrattrs": {"est": {"asn1": ["seq", ["seq", ["oid", "1.2.840.113549.1.1.1"],
                                                              ["set", ["int", 3072]]],
                                                     ["oid", "1.2.840.113549.1.1.12"]]}}})
        _, body = self.request("GET", "/est/csrattrs")
        self.assertEqual(base64.b64decode(body).hex(),
                         "301e" "3011" "06092a864886f70d010101" "3104" "02020c00" "06092a864886f70d01010c")
        self.scenario({"csrattrs": {"est": {"der_hex": "3000", "encoding": "base64_lines", "line_length": 64}}})
        _, body = self.request("GET", "/est/csrattrs")
        self.assertEqual(body, b"MAA=\r\n")
        self.scenario({"csrattrs": {"status": 204}})
        response, body = self.request("GET", "/est/csrattrs")
        self.assertEqual((response.status, body), (204, b""))

    def test_simpleenroll_signs_a_valid_request(self):
        key, csr = self.csr()
        response, body = self.request("POST", "/est/simpleenroll",
                                      [("Authorization", "Bearer est-token-1"),
                                       ("Content-Type", "application/pkcs10")], csr)
        self.assertEqual(response.status, 200)
        (leaf,) = self.certs(body)
        self.assertEqual(leaf.public_key().public_numbers(), key.public_key().public_numbers())
        self.assertEqual(leaf.issuer, self.ca.subject)
        self.ca.public_key().verify(leaf.signature, leaf.tbs_certificate_bytes, ec.ECDSA(hashes.SHA256()))
        entry = self.journal()[-1]
        self.assertTrue(entry["est"]["csr_valid"])
        self.assertEqual(entry["est"]["subject"], "CN=TZP-Test")
        self.assertEqual(entry["est"]["key"], "EC secp256r1")
        self.assertEqual(entry["est"]["signature_hash"], "sha256")
        self.assertEqual(x509.load_pem_x509_certificate(entry["est"]["issued_pem"].encode()), leaf)

    def test_simpleenroll_chain_orders_signer_and_expiry(self):
        issuing = self.load_pem("issuing")
        for chain in (["leaf", "issuing", "ca"], ["ca", "issuing", "leaf"]):
            self.scenario({"simpleenroll": {"est": {"enroll": {"chain": chain, "signer": "issuing",
                                                               "not_after": "2031-05-06T07:08:09Z"},
                                                    "encoding": "base64_lines"}}})
            _, csr = self.csr()
            response, body = self.request("POST", "/est/simpleenroll", [], csr)
            self.assertEqual(response.status, 200)
            self.assertIn(b"\r\n", body)
            certs = self.certs(body)
            self.assertEqual(len(certs), 3)
            leaf = certs[chain.index("leaf")]
            self.assertEqual(certs[chain.index("ca")], self.ca)
            self.assertEqual(certs[chain.index("issuing")], issuing)
            self.assertEqual(leaf.issuer, issuing.subject)
            self.assertEqual(leaf.not_valid_after, datetime.datetime(2031, 5, 6, 7, 8, 9))

    def test_simpleenroll_refusals(self):
        _, csr = self.csr()
        response, _ = self.request("POST", "/est/simpleenroll", [], b"not a request")
        self.assertEqual(response.status, 400)
        self.assertFalse(self.journal()[-1]["est"]["csr_valid"])
        tampered = bytearray(base64.b64decode(csr))
        tampered[-1] ^= 1
        response, _ = self.request("POST", "/est/simpleenroll", [], base64.b64encode(bytes(tampered)))
        self.assertEqual(response.status, 400)

        self.scenario({"simpleenroll": {"est": {"enroll": {"bearer": "right"}}}})
        response, _ = self.request("POST", "/est/simpleenroll", [("Authorization", "Bearer wrong")], csr)
        self.assertEqual(response.status, 401)
        response, _ = self.request("POST", "/est/simpleenroll", [("Authorization", "Bearer right")], csr)
        self.assertEqual(response.status, 200)

        for status in (202, 401, 500):
            self.scenario({"simpleenroll": {"status": status, "body": "", "headers": {"Retry-After": "60"}}})
            response, body = self.request("POST", "/est/simpleenroll", [], csr)
            self.assertEqual((response.status, body), (status, b""))

    # ---- credential routes ----

    def test_credential_routes(self):
        listing = {"certificates": [{"device_identifier": "A", "serial": "1"}]}
        self.scenario({"certificates": {"json": listing}})
        response, body = self.request("GET", "/selfservice/certificates", [("X-Tindrasol-Api-Key", "tok")])
        self.assertEqual((response.status, json.loads(body)), (200, listing))

        response, body = self.request("GET", "/selfservice/revoke_certificate?issuer=a%2Bb%2Fc%3D&serial=1&subject=s")
        self.assertEqual(json.loads(body), {"revoked": True, "disconnections": []})
        entry = self.journal()[-1]
        self.assertEqual(entry["route"], "revoke_certificate")
        self.assertEqual(entry["query"], "issuer=a%2Bb%2Fc%3D&serial=1&subject=s")

        self.scenario({"revoke_certificate": {"json": {"revoked": False, "disconnections": ["x"]}}})
        _, body = self.request("GET", "/selfservice/revoke_certificate")
        self.assertEqual(body, b'{"revoked":false,"disconnections":["x"]}')
        self.assertIsNone(self.journal()[-1]["query"])
        for status in (401, 500):
            self.scenario({"revoke_certificate": {"status": status, "body": "no"},
                           "certificates": {"status": status}})
            self.assertEqual(self.request("GET", "/selfservice/revoke_certificate?serial=1")[0].status, status)
            self.assertEqual(self.request("GET", "/selfservice/certificates")[0].status, status)

    # ---- service mechanics ----

    def test_journal_keeps_names_values_and_body(self):
        self.request("POST", "/events?x=1", [("x-TINDRASOL-api-KEY", ""), ("Content-Type", "application/json")],
                     b'{"events":[]}')
        entry = self.journal()[-1]
        self.assertEqual(entry["method"], "POST")
        self.assertEqual(entry["path"], "/events")
        self.assertEqual(entry["query"], "x=1")
        self.assertEqual(entry["route"], "events")
        self.assertEqual(entry["status"], 204)
        self.assertEqual(entry["alpn"], "http/1.1")
        self.assertEqual(entry["version"], "HTTP/1.1")
        self.assertIn(["x-TINDRASOL-api-KEY", ""], entry["headers"])
        self.assertEqual(base64.b64decode(entry["body_b64"]), b'{"events":[]}')

    def test_placeholders_methods_missing_routes_and_reload(self):
        _, body = self.request("GET", "/config")
        endpoints = json.loads(body)
        self.assertEqual(endpoints["token_endpoint"], self.base + "/token")
        _, body = self.request("POST", "/wireless")
        self.assertTrue(json.loads(body)["server_trust_ca"].startswith("-----BEGIN CERTIFICATE-----"))
        self.assertEqual(self.request("GET", "/token")[0].status, 405)
        self.assertEqual(self.request("GET", "/nowhere")[0].status, 404)
        self.scenario({"token": None, "routes": {"/extra": {"method": None, "body": "{base}"}}})
        self.assertEqual(self.request("POST", "/token")[0].status, 404)
        self.assertEqual(self.request("PUT", "/extra")[1], self.base.encode())

    def test_require_headers(self):
        self.scenario({"token": {"require_headers": {"X-Tindrasol-Api-Key": "link"}, "json": {"access_token": "t"}}})
        self.assertEqual(self.request("POST", "/token")[0].status, 401)
        self.assertEqual(self.request("POST", "/token", [("X-Tindrasol-Api-Key", "link")])[0].status, 200)

    def test_sequence_redirects_and_broken_answers(self):
        self.scenario({"token": {"sequence": [{"status": 500}, {"json": {"access_token": "b"}}]},
                       "routes": {"/chain": {"redirect": {"to": "{base}/userinfo", "count": 3, "status": 307}},
                                  "/short": {"body": "0123456789", "content_length": 100, "close_after": 10},
                                  "/open": {"body": "abc", "content_length": "none"}}})
        self.assertEqual([self.request("POST", "/token")[0].status for _ in range(3)], [500, 200, 200])

        response, _ = self.request("GET", "/chain")
        self.assertEqual(response.status, 307)
        hops = 1
        location = response.getheader("Location")
        while response.status == 307:
            response, _ = self.request("GET", location[len(self.base):])
            location = response.getheader("Location")
            hops += 1
        self.assertEqual((hops, response.status), (4, 200))

        response, body = self.request("GET", "/short")
        self.assertEqual(response.getheader("Content-Length"), "100")
        self.assertEqual(body, b"0123456789")
        self.assertTrue(getattr(response, "incomplete", False))
        response, body = self.request("GET", "/open")
        self.assertIsNone(response.getheader("Content-Length"))
        self.assertEqual(body, b"abc")

    def test_gate_holds_the_answer(self):
        self.scenario({"userinfo": {"gate": "go"}})
        result = {}

        def ask():
            result["response"] = self.request("GET", "/userinfo")

        thread = threading.Thread(target=ask)
        thread.start()
        deadline = time.monotonic() + 10
        while not self.journal() and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertEqual(len(self.journal()), 1)
        self.assertNotIn("response", result)
        open(os.path.join(self.dir, "gates", "go"), "w").close()
        thread.join(10)
        self.assertEqual(result["response"][0].status, 200)

    def test_plain_http_and_h2_are_not_spoken(self):
        context = ssl.create_default_context(cafile=os.path.join(self.dir, "ca.pem"))
        context.set_alpn_protocols(["h2", "http/1.1"])
        with context.wrap_socket(__import__("socket").create_connection(("127.0.0.1", self.port)),
                                 server_hostname="127.0.0.1") as tls:
            self.assertEqual(tls.selected_alpn_protocol(), "h2")  # so a client that offers h2 is caught


if __name__ == "__main__":
    unittest.main(verbosity=2)
