// Writes a store in the legacy format exactly as the older client did:
// AES-256-GCM under SHA-256(32 bytes of math/rand seeded from the machine
// identifier || login name), nonce in front.
//
// usage: legacystore MACHINE_ID LOGIN PLAINTEXT OUTFILE
package main

import (
	"crypto/aes"
	"crypto/cipher"
	crand "crypto/rand"
	"crypto/sha256"
	"encoding/binary"
	"encoding/hex"
	"math/rand"
	"os"
)

func main() {
	id, err := hex.DecodeString(os.Args[1])
	if err != nil {
		panic(err)
	}
	var seed uint64
	for i := 0; i+8 <= len(id); i += 8 {
		seed += binary.BigEndian.Uint64(id[i : i+8])
	}
	rand.Seed(int64(seed))
	drawn := make([]byte, 32)
	rand.Read(drawn)
	key := sha256.Sum256(append(drawn, []byte(os.Args[2])...))
	block, err := aes.NewCipher(key[:])
	if err != nil {
		panic(err)
	}
	gcm, err := cipher.NewGCM(block)
	if err != nil {
		panic(err)
	}
	nonce := make([]byte, gcm.NonceSize())
	if _, err := crand.Read(nonce); err != nil {
		panic(err)
	}
	out := gcm.Seal(nonce, nonce, []byte(os.Args[3]), nil)
	if err := os.WriteFile(os.Args[4], out, 0600); err != nil {
		panic(err)
	}
}
