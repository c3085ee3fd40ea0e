#!/usr/bin/python3
"""Independent reader and writer of the store's current encryption format.

usage: store_crypto.py decrypt KEY_PEM FILE        -> plaintext on stdout
       store_crypto.py encrypt KEY_PEM FILE TEXT   -> writes FILE
"""
import os
import struct
import sys

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

OAEP = padding.OAEP(mgf=padding.MGF1(algorithm=hashes.SHA256()), algorithm=hashes.SHA256(), label=None)


def load_key(path):
    with open(path, "rb") as f:
        return serialization.load_pem_private_key(f.read(), password=None)


def main():
    command, key_path, file_path = sys.argv[1:4]
    key = load_key(key_path)
    if command == "decrypt":
        data = open(file_path, "rb").read()
        (length,) = struct.unpack(">I", data[:4])
        aes_key = key.decrypt(data[4:4 + length], OAEP)
        rest = data[4 + length:]
        sys.stdout.buffer.write(AESGCM(aes_key).decrypt(rest[:12], rest[12:], None))
    elif command == "encrypt":
        plaintext = sys.argv[4].encode()
        aes_key = os.urandom(32)
        nonce = os.urandom(12)
        wrapped = key.public_key().encrypt(aes_key, OAEP)
        with open(file_path, "wb") as f:
            f.write(struct.pack(">I", len(wrapped)) + wrapped + nonce + AESGCM(aes_key).encrypt(nonce, plaintext, None))
    else:
        sys.exit("unknown command")


if __name__ == "__main__":
    main()
