/*
 * Checks the generator in common/utilities/go_rand.h against Go's math/rand. OurReport prints, for
 * each seed, the same text that tests/peers/gorand/main.go prints. The main test compares that
 * text with the committed vectors and, when a Go toolchain is at /usr/bin/go, also compares the
 * committed vectors with a fresh run of the reference. The other tests show that Read keeps the
 * unused bytes of a drawn value for the next call, and that the process-wide Seed, Read and Int63
 * match a Source built with the same seed.
 */
#include "common/utilities/go_rand.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace palvine::gorand {
namespace {

// Lowercase hex, high nibble first, two digits per byte: {0x0f, 0xa0} gives "0fa0".
std::string Hex(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// The same report tests/peers/gorand/main.go prints, from our generator.
std::string OurReport(const std::vector<int64_t>& seeds) {
  // Each seed adds four lines: "seed", ten Int63 values, 64 bytes from Read, and 16 bytes read
  // after reseeding.
  std::ostringstream out;
  for (int64_t seed : seeds) {
    out << "seed " << seed << "\n";
    Source r(seed);
    out << "int63";
    for (int i = 0; i < 10; ++i) out << " " << r.Int63();
    out << "\n";

    // A fresh Source, so the read starts at the seed and not after the ten Int63 draws above.
    Source fresh(seed);
    std::vector<uint8_t> buf(64);
    fresh.Read(buf.data(), buf.size());
    out << "read " << Hex(buf) << "\n";

    // Reading 3 bytes leaves the rest of a drawn value pending. The "reseed" line therefore
    // depends on what Seed does with that pending part, and the comparison with the reference
    // output pins it down.
    Source again(seed);
    uint8_t skip[3];
    again.Read(skip, sizeof skip);
    again.Seed(seed);
    buf.assign(16, 0);
    again.Read(buf.data(), buf.size());
    out << "reseed " << Hex(buf) << "\n";
  }
  return out.str();
}

// Keeps only the lines that begin "seed "; rfind at position 0 tests just that prefix. substr(5)
// drops the prefix, and std::stoll throws on a malformed number, which fails the test.
std::vector<int64_t> SeedsOf(const std::string& report) {
  std::vector<int64_t> seeds;
  for (const auto& line : test::SplitLines(report))
    if (line.rfind("seed ", 0) == 0) seeds.push_back(std::stoll(line.substr(5)));
  return seeds;
}

// Only this fixed path is checked, not PATH. A Go installed anywhere else counts as absent, and
// the test then uses the committed vectors alone.
std::string GoBinary() {
  if (access("/usr/bin/go", X_OK) == 0) return "/usr/bin/go";
  return {};
}

// Runs the Go reference program; empty when Go is not installed.
std::string GoReport() {
  std::string go = GoBinary();
  if (go.empty()) return {};
  // GOCACHE points into the build directory, so the run leaves the user's cache alone.
  // GO111MODULE=off and an empty GOFLAGS let `go run` build the lone file without a module and
  // without flags inherited from the environment.
  std::string cache = test::BinaryDir() + "/gocache";
  std::string command = "cd '" + test::SourceDir() + "/tests/peers/gorand' && GOCACHE='" + cache +
                        "' GO111MODULE=off GOFLAGS= '" + go + "' run main.go";
  std::string text;
  // If popen fails, text stays empty, the same as when Go is missing. A non-zero exit from go
  // fails the expectation, but whatever output was read is still returned.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
  }
  return text;
}

TEST(GoRand, MatchesGoMathRandForEverySeed) {
  std::string committed = test::ReadFile(test::SourceDir() + "/tests/data/gorand_vectors.txt");
  ASSERT_FALSE(committed.empty());
  // The seeds come from the committed file, so OurReport covers exactly the seeds the reference
  // printed.
  std::vector<int64_t> seeds = SeedsOf(committed);
  // 0, 1, 12345, a negative seed, 2^31-1 (folds to the zero seed), one above
  // 2^32 and the most negative value.
  ASSERT_EQ(seeds.size(), 7u);

  std::string go = GoReport();
  if (!go.empty()) {
    // Both expectations run. If the reference and the committed text disagree, our output is still
    // checked against the committed text.
    EXPECT_EQ(go, committed) << "the committed vectors are stale";
  } else {
    std::printf("go not installed: comparing with the committed vectors only\n");
  }
  EXPECT_EQ(OurReport(seeds), committed);
}

TEST(GoRand, ReadCarriesTheLeftoverOfAValueAcrossCalls) {
  for (int64_t seed : {int64_t{0}, int64_t{42}, int64_t{-7}}) {
    Source whole(seed);
    std::vector<uint8_t> expected(64);
    whole.Read(expected.data(), expected.size());

    Source pieces(seed);
    std::vector<uint8_t> got;
    // The pieces add up to 1+3+7+5+13+0+35 = 64 bytes. They cut through the generator's values at
    // odd places, and the zero-size read must take nothing.
    for (size_t size : {1, 3, 7, 5, 13, 0, 35}) {
      std::vector<uint8_t> part(size);
      pieces.Read(part.data(), part.size());
      got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected) << seed;
  }
}

TEST(GoRand, ProcessWideGeneratorFollowsItsSeed) {
  uint8_t first[32], second[32], viaSeed[32];
  // Both calls give the same bytes, which shows that SeedAndRead reseeds every time and does not
  // go on from the earlier state.
  SeedAndRead(12345, first, sizeof first);
  SeedAndRead(12345, second, sizeof second);
  EXPECT_EQ(std::vector<uint8_t>(first, first + 32), std::vector<uint8_t>(second, second + 32));

  Seed(12345);
  // A split read of 3 + 29 bytes after Seed must equal the single 32-byte read. Each Read returns
  // the count it was asked for.
  EXPECT_EQ(Read(viaSeed, 3), 3u);
  EXPECT_EQ(Read(viaSeed + 3, 29), 29u);
  EXPECT_EQ(std::vector<uint8_t>(first, first + 32), std::vector<uint8_t>(viaSeed, viaSeed + 32));

  Source reference(12345);
  std::vector<uint8_t> expected(32);
  reference.Read(expected.data(), expected.size());
  EXPECT_EQ(std::vector<uint8_t>(first, first + 32), expected);

  // After Seed(1), the first Int63 is pinned to the fixed value the reference produces.
  Seed(1);
  EXPECT_EQ(Int63(), 5577006791947779410);
}

}  // namespace
}  // namespace palvine::gorand
