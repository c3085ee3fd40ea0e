#!/usr/bin/python3
"""Byte-level stand-in of the local network service for the cases the Go
stand-in cannot produce: fixed reply bytes as captured from Go's own net/rpc,
a wrong handshake, a close before the reply, undecodable or oversized gob,
replies that never end and a peer that never answers.

Listens on 127.0.0.1, writes the port file into --dir, and answers every
connection the same way (--mode). --record keeps the bytes the client sent
after the handshake (of the last connection).
"""

import argparse
import os
import socket
import tempfile

HANDSHAKE_REQUEST = b"CONNECT /_goRPC_ HTTP/1.0\n\n"
HANDSHAKE_ANSWER = b"HTTP/1.0 200 Connected to Go RPC\n\n"

# Go 1.19 server bytes of a verified exchange (its Response type has id 66).
RESPONSE_TYPE = (
    b"\x3a\xff\x83\x03\x01\x01\x08Response\x01\xff\x84\x00\x01\x03"
    b"\x01\x0dServiceMethod\x01\x0c\x00\x01\x03Seq\x01\x06\x00\x01\x05Error\x01\x0c\x00\x00\x00")
HEADER_OK = b"\x18\xff\x84\x01\x13Service.UIToService\x00"
HEADER_BOOM = b"\x1e\xff\x84\x01\x13Service.UIToService\x02\x04boom\x00"
PLACEHOLDER = b"\x0a\xff\x85\x03\x01\x02\xff\x86\x00\x00\x00" b"\x03\xff\x86\x00"


def gob_uint(value):
    if value < 0x80:
        return bytes([value])
    raw = value.to_bytes((value.bit_length() + 7) // 8, "big")
    return bytes([256 - len(raw)]) + raw


def gob_int(value):
    return gob_uint((~value << 1) | 1 if value < 0 else value << 1)


def struct_definition(type_id, field_count):
    """A struct type of that many fields, each an empty field definition."""
    payload = (gob_int(-type_id) + b"\x03\x01\x01\x01T\x01" + gob_int(type_id) + b"\x00"
               + b"\x01" + gob_uint(field_count) + b"\x00" * field_count + b"\x00\x00")
    return gob_uint(len(payload)) + payload


def endless_definitions():
    type_id = 65
    while True:
        yield struct_definition(type_id, 3)
        type_id += 1


def string_message(text):
    payload = b"\x0c\x00" + gob_uint(len(text)) + text
    return gob_uint(len(payload)) + payload


REPLIES = {
    "ok": RESPONSE_TYPE + HEADER_OK + string_message(b'{"error":null,"data":"ok"}'),
    "rpc-error": RESPONSE_TYPE + HEADER_BOOM + PLACEHOLDER,
    "garbage": b"\x07garbage",
    # A length of 2**63-1: the client must refuse it without waiting for it.
    "huge": b"\xf8\x7f\xff\xff\xff\xff\xff\xff\xff",
    # A reply that claims more bytes than it sends, then the peer closes.
    "short": b"\x20\x0c\x00",
    "not-json": RESPONSE_TYPE + HEADER_OK + string_message(b"not json"),
    # One type of 900 000 empty field definitions, and one that fills the
    # largest message a client would take.
    "empty-fields": struct_definition(65, 900000),
    "flood": struct_definition(65, (16 << 20) - 20),
}
# Modes that answer in their own way.
ENDLESS = "endless"  # new type definitions for as long as the client reads
SILENT = "silent"    # accepts the connection and never sends a byte
MUTE = "mute"        # answers the handshake, reads the call, never replies


def read_exact(conn, count):
    data = b""
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def read_uint(conn):
    first = read_exact(conn, 1)
    if first[0] < 0x80:
        return first, first[0]
    rest = read_exact(conn, 256 - first[0])
    return first + rest, int.from_bytes(rest, "big")


def read_call(conn):
    """The client's three messages: type definition, header, argument."""
    data = b""
    for _ in range(3):
        prefix, length = read_uint(conn)
        data += prefix + read_exact(conn, length)
    return data


def write_port_file(folder, port):
    fd, temp = tempfile.mkstemp(dir=folder, prefix=".service.rpc_lock.")
    with os.fdopen(fd, "w") as out:
        out.write(str(port))
    os.chmod(temp, 0o644)
    os.rename(temp, os.path.join(folder, "service.rpc_lock"))


def serve(conn, mode, record):
    if mode == SILENT:
        while conn.recv(4096):
            pass
        return
    if read_exact(conn, len(HANDSHAKE_REQUEST)) != HANDSHAKE_REQUEST:
        return
    if mode == "bad-status":
        conn.sendall(b"HTTP/1.0 404 Not Found\n\n")
        return
    conn.sendall(HANDSHAKE_ANSWER)
    request = read_call(conn)
    if record:
        with open(record, "wb") as out:
            out.write(request)
    if mode == "close":
        return
    if mode == MUTE:
        while conn.recv(4096):
            pass
        return
    if mode == ENDLESS:
        for message in endless_definitions():
            conn.sendall(message)
        return
    conn.sendall(REPLIES[mode])
    if mode in ("huge", "flood"):
        # Stay open: a client that waited for the announced bytes would hang.
        while conn.recv(4096):
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--mode", required=True, choices=sorted(list(REPLIES) + ["bad-status", "close", ENDLESS, SILENT, MUTE]))
    parser.add_argument("--record")
    args = parser.parse_args()

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    write_port_file(args.dir, listener.getsockname()[1])
    while True:
        conn, _ = listener.accept()
        with conn:
            try:
                serve(conn, args.mode, args.record)
            except (EOFError, OSError):
                pass


if __name__ == "__main__":
    main()
