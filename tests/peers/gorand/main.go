// Prints reference output of Go's math/rand for the generator tests:
// per seed, ten Int63 values and 64 bytes of Read from a fresh generator, and
// 16 bytes read after 3 bytes and a reseed (the leftover must be dropped).
package main

import (
	"encoding/hex"
	"fmt"
	"math/rand"
)

var seeds = []int64{0, 1, 12345, -98765, 2147483647, 4294967311, -9223372036854775808}

func main() {
	for _, seed := range seeds {
		fmt.Printf("seed %d\n", seed)

		r := rand.New(rand.NewSource(seed))
		fmt.Print("int63")
		for i := 0; i < 10; i++ {
			fmt.Printf(" %d", r.Int63())
		}
		fmt.Println()

		r = rand.New(rand.NewSource(seed))
		buf := make([]byte, 64)
		r.Read(buf)
		fmt.Printf("read %s\n", hex.EncodeToString(buf))

		r = rand.New(rand.NewSource(seed))
		r.Read(make([]byte, 3))
		r.Seed(seed)
		buf = make([]byte, 16)
		r.Read(buf)
		fmt.Printf("reseed %s\n", hex.EncodeToString(buf))
	}
}
