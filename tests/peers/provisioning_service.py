#!/usr/bin/python3
"""Local provisioning and EST service for the engine's tests and the demo.

Run with Debian's /usr/bin/python3:

    provisioning_service.py --dir DIR [--scenario FILE] [--journal FILE]
                            [--ready FILE] [--server-name NAME ...]

At start it makes a test PKI in DIR (ca.pem, issuing.pem, other.pem,
server.pem and their keys), listens with TLS on an ephemeral port of
127.0.0.1 and writes DIR/ready.json: {"port", "base", "ca", "pid"}.

The scenario file (default DIR/scenario.json) describes one organisation and
is read again for every request, so a test may replace it between requests
(write a temporary file and rename it). A missing file means "{}".

Scenario: an object whose keys are route names or "routes".

  Named routes, their paths and methods (a route answers with a good default
  answer unless the scenario gives its own; null removes it, giving 404):
    config GET /config               token POST /token
    userinfo GET /userinfo           passpoint POST /passpoint
    wireless POST /wireless          wired POST /wired
    events POST /events
    certificates GET /selfservice/certificates
    revoke_certificate GET /selfservice/revoke_certificate
    cacerts GET /est/cacerts         csrattrs GET /est/csrattrs
    simpleenroll POST /est/simpleenroll
  "routes": {"/any/path": answer, ...} adds or replaces answers by exact path.

Answer (every key optional):
  status        HTTP status (200)
  reason        reason phrase
  status_line   the whole status line as sent, verbatim (for malformed ones);
                status still sets what the journal records
  method        the only method accepted, else 405 (named routes default to
                theirs; null accepts any)
  json          any JSON value, sent compact as application/json
  body          text body;  body_b64: body bytes in base64
  est           generated body, see below
  headers       [[name, value], ...] or {name: value}: extra answer headers
  content_length  declared length to send in place of the real one, or
                "none" (no Content-Length; the body ends with the connection)
  chunked       true: chunked transfer encoding
  close_after   send only this many body bytes, then close the connection
  stall_after   send this many body bytes, then hold the connection open for
                "stall" seconds (default 60) or until the gate "stall_gate"
                opens, then close it
  fill          {"size": n, "byte": "x"}: a body of n copies of that byte,
                streamed (never held whole), so answers of any size cost the
                service nothing; the body ends early if the client hangs up
  trickle       seconds to wait before each byte of the body
  delay         seconds to wait before answering
  gate          name: answer only once the file DIR/gates/<name> exists
  require_headers {name: value}: answer 401 unless each header has that value
  redirect      {"to": url, "count": n (1), "status": 302}: a chain of n
                redirects through /__hop/… ending at "to"
  sequence      [answer, ...]: the n-th request to this path gets the n-th
                answer, later ones the last (counted while the scenario text
                stays the same)

Texts (json strings, body, headers, redirect targets) may use the placeholders
{base} (https://127.0.0.1:<port>) and {ca_pem} (the test CA's PEM text).

est (generated bodies):
  pkcs7: ["ca", "issuing", "other", "server", "<file.pem>"]: a certs-only
         PKCS#7 SignedData holding these certificates in this order ([]: none)
  der_hex: "3000": these DER bytes;  asn1: nested ["seq", …], ["set", …],
         ["oid", "1.2.3"], ["int", n], ["null"], ["raw", "hex"]
  enroll: {"chain": ["leaf", "ca"], "signer": "ca"|"issuing", "days": 365,
           "not_after": "2031-01-01T00:00:00Z", "bearer": "token"}: checks the
         request body (base64 DER PKCS#10, its signature verified; 400
         otherwise), answers 401 when "bearer" is given and Authorization is
         not "Bearer <bearer>", and issues a leaf for the request's key and
         subject; the answer holds the certificates named in chain ("leaf" is
         the new one) in that order
  encoding: "base64" (one line, default), "base64_lines" (line_length 76,
         line_end "\\r\\n") or "der"

Journal (default DIR/journal.jsonl): one JSON object per request received:
  seq, time, connection (TLS connection number), tls, alpn, version, method,
  target, path, query (null without "?"), headers [[name, value], ...] as
  sent, body_b64, route, status, and for simpleenroll "est": {"csr_valid",
  "subject", "key", "signature_hash", "issued_pem"}.
"""

import argparse
import base64
import datetime
import hashlib
import ipaddress
import http.server
import json
import os
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec, rsa
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

ROUTES = {
    "config": ("/config", "GET"),
    "token": ("/token", "POST"),
    "userinfo": ("/userinfo", "GET"),
    "passpoint": ("/passpoint", "POST"),
    "wireless": ("/wireless", "POST"),
    "wired": ("/wired", "POST"),
    "events": ("/events", "POST"),
    "certificates": ("/selfservice/certificates", "GET"),
    "revoke_certificate": ("/selfservice/revoke_certificate", "GET"),
    "cacerts": ("/est/cacerts", "GET"),
    "csrattrs": ("/est/csrattrs", "GET"),
    "simpleenroll": ("/est/simpleenroll", "POST"),
}
PATH_TO_ROUTE = {path: name for name, (path, _) in ROUTES.items()}

ORGANISATION = "Test Organisation"

DEFAULT_ANSWERS = {
    "config": {"json": {
        "config_endpoint": "{base}/config",
        "est_endpoint": "{base}/est/",
        "passpoint_endpoint": "",
        "wired_endpoint": "",
        "reauth_url": "{base}/reauth",
        "token_endpoint": "{base}/token",
        "userinfo_endpoint": "{base}/userinfo",
        "events_endpoint": "{base}/events",
        "wireless_endpoint": "{base}/wireless",
        "self_service_endpoint": "{base}/selfservice",
    }},
    "token": {"json": {"access_token": "access-token-1"}},
    "userinfo": {"json": {"organization_name": ORGANISATION, "username": "alice",
                          "display_name": "Alice Example"}},
    "passpoint": {"json": {
        "organization_name": ORGANISATION, "ssid": "TestPasspoint", "friendly_name": "Test Passpoint",
        "domain_name": "example.test", "realm": "example.test", "auth_method": "EAP-TLS",
        "recommended_identity": "alice@example.test", "username": "alice", "server_trust_ca": "{ca_pem}",
        "est_endpoint": "{base}/est/", "est_token": "est-token-1", "dual_wired_network": False}},
    "wireless": {"json": {
        "organization_name": ORGANISATION, "ssid": "TestWireless", "auth_method": "EAP-TLS",
        "recommended_identity": "alice@example.test", "username": "alice", "server_trust_ca": "{ca_pem}",
        "est_endpoint": "{base}/est/", "est_token": "est-token-1", "dual_wired_network": False}},
    "wired": {"json": {
        "organization_name": ORGANISATION, "auth_method": "EAP-TLS",
        "recommended_identity": "alice@example.test", "username": "alice", "server_trust_ca": "{ca_pem}",
        "est_endpoint": "{base}/est/", "est_token": "est-token-1"}},
    "events": {"status": 204},
    "certificates": {"json": {"certificates": []}},
    "revoke_certificate": {"json": {"revoked": True, "disconnections": []}},
    "cacerts": {"est": {"pkcs7": ["ca"]}},
    # EC P-256 keys signed with ECDSA-SHA256.
    "csrattrs": {"est": {"asn1": ["seq", ["seq", ["oid", "1.2.840.10045.2.1"],
                                          ["set", ["oid", "1.2.840.10045.3.1.7"]]],
                                  ["oid", "1.2.840.10045.4.3.2"]]}},
    "simpleenroll": {"est": {"enroll": {"chain": ["leaf"]}}},
}

# ---- DER ---------------------------------------------------------------------


def der_length(n):
    if n < 0x80:
        return bytes([n])
    raw = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([0x80 | len(raw)]) + raw


def tlv(tag, content):
    return bytes([tag]) + der_length(len(content)) + content


def der_oid(dotted):
    parts = [int(p) for p in dotted.split(".")]
    values = [parts[0] * 40 + parts[1]] + parts[2:]
    out = bytearray()
    for value in values:
        chunk = [value & 0x7F]
        value >>= 7
        while value:
            chunk.append(0x80 | (value & 0x7F))
            value >>= 7
        out.extend(reversed(chunk))
    return tlv(0x06, bytes(out))


def der_int(value):
    length = max(1, (value.bit_length() + 8) // 8)
    return tlv(0x02, value.to_bytes(length, "big", signed=True))


def asn1(node):
    kind = node[0]
    if kind == "seq":
        return tlv(0x30, b"".join(asn1(child) for child in node[1:]))
    if kind == "set":
        return tlv(0x31, b"".join(asn1(child) for child in node[1:]))
    if kind == "oid":
        return der_oid(node[1])
    if kind == "int":
        return der_int(int(node[1]))
    if kind == "null":
        return b"\x05\x00"
    if kind == "raw":
        return bytes.fromhex(node[1])
    raise ValueError("unknown asn1 node " + str(kind))


def pkcs7_certs_only(der_certificates):
    """Degenerate SignedData (RFC 2315) with the certificates in the given order.

    Built by hand: a library writer may sort the set or refuse an empty one.
    """
    signed_data = tlv(0x30, der_int(1) + tlv(0x31, b"") + tlv(0x30, der_oid("1.2.840.113549.1.7.1"))
                      + tlv(0xA0, b"".join(der_certificates)) + tlv(0x31, b""))
    return tlv(0x30, der_oid("1.2.840.113549.1.7.2") + tlv(0xA0, signed_data))


def encode_binary(data, route_answer):
    encoding = route_answer.get("encoding", "base64")
    if encoding == "der":
        return data
    text = base64.b64encode(data).decode("ascii")
    if encoding == "base64":
        return text.encode("ascii")
    if encoding == "base64_lines":
        width = int(route_answer.get("line_length", 76))
        end = route_answer.get("line_end", "\r\n")
        lines = [text[i:i + width] for i in range(0, len(text), width)]
        return "".join(line + end for line in lines).encode("ascii")
    raise ValueError("unknown encoding " + encoding)

# ---- test PKI ----------------------------------------------------------------


def utc_now():
    return datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)


class Pki:
    def __init__(self, folder, server_names):
        self.folder = folder
        now = utc_now()
        self.keys = {}
        self.certs = {}
        self._make("ca", "Palvine Test Root CA", None, now + datetime.timedelta(days=3650), ca=True)
        self._make("issuing", "Palvine Test Issuing CA", "ca", now + datetime.timedelta(days=1825), ca=True)
        self._make("other", "Palvine Unrelated CA", None, now + datetime.timedelta(days=1095), ca=True)
        self._make("server", "127.0.0.1", "ca", now + datetime.timedelta(days=365), ca=False,
                   names=server_names)
        self.ca_pem = self.pem("ca").decode("ascii")

    def _make(self, name, common_name, signer, not_after, ca, names=None):
        key = ec.generate_private_key(ec.SECP256R1())
        subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, common_name)])
        issuer_cert = self.certs[signer] if signer else None
        builder = (x509.CertificateBuilder()
                   .subject_name(subject)
                   .issuer_name(issuer_cert.subject if issuer_cert else subject)
                   .public_key(key.public_key())
                   .serial_number(x509.random_serial_number())
                   .not_valid_before(utc_now() - datetime.timedelta(days=1))
                   .not_valid_after(not_after)
                   .add_extension(x509.SubjectKeyIdentifier.from_public_key(key.public_key()), critical=False))
        if ca:
            builder = (builder.add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
                       .add_extension(x509.KeyUsage(digital_signature=True, content_commitment=False,
                                                    key_encipherment=False, data_encipherment=False,
                                                    key_agreement=False, key_cert_sign=True, crl_sign=True,
                                                    encipher_only=False, decipher_only=False), critical=True))
        else:
            alt = []
            for entry in names:
                try:
                    alt.append(x509.IPAddress(ipaddress.ip_address(entry)))
                except ValueError:
                    alt.append(x509.DNSName(entry))
            builder = (builder.add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
                       .add_extension(x509.SubjectAlternativeName(alt), critical=False)
                       .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]), critical=False))
        if issuer_cert is not None:
            builder = builder.add_extension(
                x509.AuthorityKeyIdentifier.from_issuer_public_key(self.keys[signer].public_key()), critical=False)
        cert = builder.sign(self.keys[signer] if signer else key, hashes.SHA256())
        self.keys[name] = key
        self.certs[name] = cert
        with open(os.path.join(self.folder, name + ".pem"), "wb") as out:
            out.write(cert.public_bytes(serialization.Encoding.PEM))
        key_path = os.path.join(self.folder, name + ".key")
        with open(os.open(key_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "wb") as out:
            out.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                        serialization.NoEncryption()))

    def pem(self, name):
        return self.certs[name].public_bytes(serialization.Encoding.PEM)

    def der(self, name):
        if name in self.certs:
            return self.certs[name].public_bytes(serialization.Encoding.DER)
        with open(name, "rb") as source:
            return x509.load_pem_x509_certificate(source.read()).public_bytes(serialization.Encoding.DER)

    def issue(self, csr, route_answer):
        signer = route_answer.get("signer", "ca")
        now = utc_now()
        if "not_after" in route_answer:
            not_after = datetime.datetime.fromisoformat(route_answer["not_after"].replace("Z", "+00:00"))
        else:
            not_after = now + datetime.timedelta(days=int(route_answer.get("days", 365)))
        cert = (x509.CertificateBuilder()
                .subject_name(csr.subject)
                .issuer_name(self.certs[signer].subject)
                .public_key(csr.public_key())
                .serial_number(x509.random_serial_number())
                .not_valid_before(now - datetime.timedelta(minutes=5))
                .not_valid_after(not_after)
                .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
                .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.CLIENT_AUTH]), critical=False)
                .sign(self.keys[signer], hashes.SHA256()))
        return cert

# ---- answers -----------------------------------------------------------------


class Answer:
    """A fully computed answer, ready to be sent."""

    def __init__(self):
        self.status = 200
        self.reason = None
        self.status_line = None
        self.headers = []
        self.body = b""
        self.content_length = None  # None: the real length
        self.chunked = False
        self.close_after = None
        self.stall_after = None
        self.stall = 60.0
        self.stall_gate = None
        self.delay = 0.0
        self.fill = None  # (size, one byte)
        self.trickle = None
        self.gate = None
        self.journal_extra = {}


def substitute(value, context):
    if isinstance(value, str):
        return value.replace("{base}", context["base"]).replace("{ca_pem}", context["ca_pem"])
    if isinstance(value, list):
        return [substitute(item, context) for item in value]
    if isinstance(value, dict):
        return {key: substitute(item, context) for key, item in value.items()}
    return value


def header_pairs(value):
    if value is None:
        return []
    if isinstance(value, dict):
        return [[k, v] for k, v in value.items()]
    return [list(pair) for pair in value]


class Service:
    def __init__(self, args):
        self.folder = args.dir
        self.scenario_path = args.scenario or os.path.join(self.folder, "scenario.json")
        self.journal_path = args.journal or os.path.join(self.folder, "journal.jsonl")
        self.gates = os.path.join(self.folder, "gates")
        os.makedirs(self.gates, exist_ok=True)
        self.pki = Pki(self.folder, args.server_name or ["127.0.0.1", "localhost"])
        self.base = None
        self.lock = threading.Lock()
        self.sequence = 0
        self.connections = 0
        self.counters = {}
        self.scenario_digest = None

    def load_scenario(self):
        try:
            with open(self.scenario_path, "rb") as source:
                text = source.read()
        except FileNotFoundError:
            text = b"{}"
        scenario = json.loads(text or b"{}")
        digest = hashlib.sha256(text).hexdigest()
        with self.lock:
            if digest != self.scenario_digest:
                self.scenario_digest = digest
                self.counters = {}
        return scenario

    def find_answer(self, scenario, path):
        """(route name, answer route_answer, expected method) for a path, or None."""
        routes = scenario.get("routes") or {}
        if path in routes:
            name = PATH_TO_ROUTE.get(path, path)
            default_method = ROUTES[name][1] if name in ROUTES else None
            return name, routes[path], default_method
        name = PATH_TO_ROUTE.get(path)
        if name is None:
            return None
        if name in scenario:
            route_answer = scenario[name]
            if route_answer is None:
                return None
        else:
            route_answer = DEFAULT_ANSWERS[name]
        return name, route_answer, ROUTES[name][1]

    def next_in_sequence(self, path, route_answer):
        if "sequence" not in route_answer:
            return route_answer
        with self.lock:
            count = self.counters.get(path, 0)
            self.counters[path] = count + 1
        items = route_answer["sequence"]
        chosen = dict(items[min(count, len(items) - 1)])
        for key, value in route_answer.items():  # shared settings of the route
            if key != "sequence" and key not in chosen:
                chosen[key] = value
        return chosen

    def build(self, request):
        """Computes the answer for a parsed request (a dict)."""
        answer = Answer()
        context = {"base": self.base, "ca_pem": self.pki.ca_pem}
        path = request["path"]
        if path.startswith("/__hop/"):
            request["route"] = "__hop"
            query = urllib.parse.parse_qs(request["query"] or "")
            remaining = int(path[len("/__hop/"):])
            target = query["to"][0]
            answer.status = int(query.get("status", ["302"])[0])
            location = target if remaining <= 1 else self.hop_url(remaining - 1, target, answer.status)
            answer.headers.append(["Location", location])
            return answer
        try:
            scenario = self.load_scenario()
        except (OSError, ValueError) as error:
            request["route"] = None
            answer.status = 500
            answer.body = ("scenario unreadable: %s\n" % error).encode()
            return answer
        found = self.find_answer(scenario, path)
        if found is None:
            request["route"] = None
            answer.status = 404
            answer.body = b"not found\n"
            return answer
        name, route_answer, method = found
        request["route"] = name
        route_answer = self.next_in_sequence(path, substitute(route_answer, context))
        if "method" in route_answer:
            method = route_answer["method"]
        answer.delay = float(route_answer.get("delay", 0))
        answer.gate = route_answer.get("gate")
        if method is not None and request["method"] != method:
            answer.status = 405
            answer.headers.append(["Allow", method])
            answer.body = b"method not allowed\n"
            return answer
        for required, value in (route_answer.get("require_headers") or {}).items():
            if request["header_map"].get(required.lower()) != value:
                answer.status = 401
                answer.body = b"unauthorized\n"
                return answer
        if "redirect" in route_answer:
            redirect = route_answer["redirect"]
            answer.status = int(redirect.get("status", 302))
            count = int(redirect.get("count", 1))
            location = redirect["to"] if count <= 1 else self.hop_url(count - 1, redirect["to"], answer.status)
            answer.headers.append(["Location", location])
            return answer

        answer.status = int(route_answer.get("status", 200))
        answer.reason = route_answer.get("reason")
        answer.status_line = route_answer.get("status_line")
        content_type = None
        if "json" in route_answer:
            answer.body = json.dumps(route_answer["json"], separators=(",", ":"), ensure_ascii=False).encode("utf-8")
            content_type = "application/json"
        elif "body" in route_answer:
            answer.body = route_answer["body"].encode("utf-8")
        elif "body_b64" in route_answer:
            answer.body = base64.b64decode(route_answer["body_b64"])
        elif "est" in route_answer:
            content_type = self.build_est(route_answer["est"], request, answer)
        elif "fill" in route_answer:
            fill = route_answer["fill"]
            answer.fill = (int(fill["size"]), fill.get("byte", "x").encode("latin-1")[:1])
        if "trickle" in route_answer:
            answer.trickle = float(route_answer["trickle"])
        extra = header_pairs(route_answer.get("headers"))
        if content_type and not any(k.lower() == "content-type" for k, _ in extra):
            answer.headers.append(["Content-Type", content_type])
        answer.headers.extend(extra)
        answer.content_length = route_answer.get("content_length")
        answer.chunked = bool(route_answer.get("chunked", False))
        answer.close_after = route_answer.get("close_after")
        answer.stall_after = route_answer.get("stall_after")
        answer.stall = float(route_answer.get("stall", 60))
        answer.stall_gate = route_answer.get("stall_gate")
        return answer

    def hop_url(self, remaining, target, status):
        return "%s/__hop/%d?%s" % (self.base, remaining, urllib.parse.urlencode({"to": target, "status": status}))

    def build_est(self, est, request, answer):
        if "enroll" in est:
            return self.enroll(est, request, answer)
        if "pkcs7" in est:
            der = pkcs7_certs_only([self.pki.der(name) for name in est["pkcs7"]])
            answer.headers.append(["Content-Transfer-Encoding", "base64"])
            answer.body = encode_binary(der, est)
            return "application/pkcs7-mime"
        if "der_hex" in est:
            der = bytes.fromhex(est["der_hex"])
        else:
            der = asn1(est["asn1"])
        answer.body = encode_binary(der, est)
        return "application/csrattrs"

    def enroll(self, est, request, answer):
        route_answer = est["enroll"]
        details = {"csr_valid": False}
        answer.journal_extra["est"] = details
        if "bearer" in route_answer and request["header_map"].get("authorization") != "Bearer " + route_answer["bearer"]:
            answer.status = 401
            answer.body = b"unauthorized\n"
            return "text/plain"
        try:
            der = base64.b64decode(b"".join(request["body"].split()), validate=True)
            csr = x509.load_der_x509_csr(der)
            valid = csr.is_signature_valid
        except Exception as error:  # any malformed request is the client's fault
            details["error"] = str(error)
            valid = False
        if not valid:
            answer.status = 400
            answer.body = b"bad certificate request\n"
            return "text/plain"
        key = csr.public_key()
        if isinstance(key, rsa.RSAPublicKey):
            details["key"] = "RSA %d" % key.key_size
        elif isinstance(key, ec.EllipticCurvePublicKey):
            details["key"] = "EC %s" % key.curve.name
        else:
            details["key"] = type(key).__name__
        details["csr_valid"] = True
        details["subject"] = csr.subject.rfc4514_string()
        details["signature_hash"] = csr.signature_hash_algorithm.name if csr.signature_hash_algorithm else None
        leaf = self.pki.issue(csr, route_answer)
        details["issued_pem"] = leaf.public_bytes(serialization.Encoding.PEM).decode("ascii")
        chain = []
        for name in route_answer.get("chain", ["leaf"]):
            chain.append(leaf.public_bytes(serialization.Encoding.DER) if name == "leaf" else self.pki.der(name))
        answer.headers.append(["Content-Transfer-Encoding", "base64"])
        answer.body = encode_binary(pkcs7_certs_only(chain), est)
        return "application/pkcs7-mime; smime-type=certs-only"

    def journal(self, entry):
        with self.lock:
            self.sequence += 1
            entry["seq"] = self.sequence
            with open(self.journal_path, "a", encoding="utf-8") as out:
                out.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def wait_gate(self, gate, limit=120.0):
        path = gate if os.path.isabs(gate) else os.path.join(self.gates, gate)
        deadline = time.monotonic() + limit
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.02)

# ---- HTTP --------------------------------------------------------------------


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True
    service = None  # set at start

    def log_message(self, format, *args):  # keep the log for failures only
        pass

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = bytearray()
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return bytes(body)
                body.extend(self.rfile.read(size))
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def serve(self):
        service = self.service
        body = self.read_body()
        target = self.path
        path, mark, query = target.partition("?")
        headers = [[name, value] for name, value in self.headers.items()]
        request = {
            "method": self.command,
            "path": path,
            "query": query if mark else None,
            "body": body,
            "header_map": {name.lower(): value for name, value in reversed(headers)},
        }
        answer = service.build(request)
        entry = {
            "time": time.time(),
            "connection": self.connection_number,
            "tls": self.request.version(),
            "alpn": self.request.selected_alpn_protocol(),
            "version": self.request_version,
            "method": self.command,
            "target": target,
            "path": path,
            "query": request["query"],
            "headers": headers,
            "body_b64": base64.b64encode(body).decode("ascii"),
            "route": request.get("route"),
            "status": answer.status,
        }
        entry.update(answer.journal_extra)
        service.journal(entry)
        if answer.gate:
            service.wait_gate(answer.gate)
        if answer.delay > 0:
            time.sleep(answer.delay)
        self.send(answer)

    def send(self, answer):
        reason = answer.reason
        if reason is None:
            reason = self.responses.get(answer.status, ("Unknown",))[0]
        head = [answer.status_line or "HTTP/1.1 %d %s" % (answer.status, reason)]
        body = answer.body if self.command != "HEAD" else b""
        no_body_status = answer.status in (204, 304) or 100 <= answer.status < 200
        close = False
        if answer.chunked:
            head.append("Transfer-Encoding: chunked")
        elif answer.content_length == "none":
            close = True
        elif answer.content_length is not None:
            head.append("Content-Length: %d" % int(answer.content_length))
        elif answer.fill is not None:
            head.append("Content-Length: %d" % answer.fill[0])
        elif not no_body_status:
            head.append("Content-Length: %d" % len(answer.body))
        for name, value in answer.headers:
            head.append("%s: %s" % (name, value))
        if close or answer.close_after is not None:
            head.append("Connection: close")
        data = ("\r\n".join(head) + "\r\n\r\n").encode("latin-1")
        if answer.fill is not None or answer.trickle is not None:
            self.wfile.write(data)
            self.wfile.flush()
            self.stream(answer, body)
            self.close_connection = True
            self.shut()
            return
        if answer.chunked:
            payload = (b"%x\r\n" % len(body) + body + b"\r\n" if body else b"") + b"0\r\n\r\n"
        else:
            payload = body
        limit = answer.close_after if answer.close_after is not None else answer.stall_after
        if limit is not None:
            payload = payload[:int(limit)]
        self.wfile.write(data + payload)
        self.wfile.flush()
        if answer.stall_after is not None and answer.close_after is None:
            if answer.stall_gate:
                self.service.wait_gate(answer.stall_gate, answer.stall)
            else:
                time.sleep(answer.stall)
            close = True
        if answer.close_after is not None or close:
            self.close_connection = True
            self.shut()

    def stream(self, answer, body):
        """Writes a filled or trickled body, chunk by chunk."""
        def pieces():
            if answer.fill is None:
                yield from (body[i:i + 1] for i in range(len(body)))
                return
            size, byte = answer.fill
            step = 1 if answer.trickle is not None else 1 << 16
            sent = 0
            while sent < size:
                count = min(step, size - sent)
                yield byte * count
                sent += count

        try:
            for piece in pieces():
                if answer.trickle is not None:
                    time.sleep(answer.trickle)
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece) if answer.chunked else piece)
                self.wfile.flush()
            if answer.chunked:
                self.wfile.write(b"0\r\n\r\n")
                self.wfile.flush()
        except (OSError, ssl.SSLError):
            pass  # the client hung up

    def shut(self):
        try:
            self.request.settimeout(1.0)
            self.request.unwrap()
        except (OSError, ValueError, ssl.SSLError):
            pass

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_PATCH = do_OPTIONS = serve


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = False

    def __init__(self, address, handler, context):
        self.context = context
        self.counter = 0
        self.counter_lock = threading.Lock()
        super().__init__(address, handler)

    def finish_request(self, request, client_address):
        # The handshake runs here, on the connection's own thread, so a client
        # that never speaks TLS holds up nothing else.
        with self.counter_lock:
            self.counter += 1
            number = self.counter
        try:
            request.settimeout(30)
            tls = self.context.wrap_socket(request, server_side=True)
            tls.settimeout(None)
        except (OSError, ssl.SSLError) as error:
            print("connection %d: TLS handshake failed: %s" % (number, error), file=sys.stderr, flush=True)
            return
        handler = type("ConnectionHandler", (self.RequestHandlerClass,), {"connection_number": number})
        try:
            handler(tls, client_address, self)
        except (OSError, ssl.SSLError) as error:
            print("connection %d: %s" % (number, error), file=sys.stderr, flush=True)
        finally:
            try:
                tls.close()
            except OSError:
                pass

    def shutdown_request(self, request):
        try:
            request.close()
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--scenario")
    parser.add_argument("--journal")
    parser.add_argument("--ready")
    parser.add_argument("--server-name", action="append")
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)

    service = Service(args)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(args.dir, "server.pem"), os.path.join(args.dir, "server.key"))
    context.set_alpn_protocols(["h2", "http/1.1"])
    Handler.service = service
    server = Server(("127.0.0.1", 0), Handler, context)
    port = server.server_address[1]
    service.base = "https://127.0.0.1:%d" % port

    ready = args.ready or os.path.join(args.dir, "ready.json")
    with open(ready + ".tmp", "w", encoding="utf-8") as out:
        json.dump({"port": port, "base": service.base, "ca": os.path.join(args.dir, "ca.pem"),
                   "pid": os.getpid()}, out)
    os.rename(ready + ".tmp", ready)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
