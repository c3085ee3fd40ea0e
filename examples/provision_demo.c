/* Provisions one profile from a selvodp: link through the engine's C interface
 * alone, showing the progress as it goes, then lists the stored profiles. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include "palvine.h"

/* A monotonic clock, so step times do not jump when the wall clock changes. */
static double NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

/* Only these step values have names; any other code, negatives included, prints as "failed". */
static const char* StepName(int64_t code) {
  switch (code) {
    case 0: return "started";
    case 10: return "link parsed";
    case 20: return "endpoint list fetched";
    case 30: return "access token downloaded";
    case 40: return "user information downloaded";
    case 50: return "network configuration downloaded";
    case 60: return "CA certificates downloaded";
    case 70: return "certificate enrolled";
    case 80: return "network connections installed";
    case 90: return "profile saved";
    case 100: return "done";
    default: return "failed";
  }
}

static void Progress(int64_t code, double stepMs, double totalMs) {
  /* One cell per 5 percent: 45 fills 9 of the 20 cells, and a negative code fills none. */
  int filled = code > 0 ? (int)(code / 5) : 0;
  char bar[21];
  for (int i = 0; i < 20; ++i) bar[i] = i < filled ? '#' : '.';
  bar[20] = '\0';
  printf("  [%s] %4lld%%  %-34s %8.1f ms  (total %8.1f ms)\n", bar, (long long)code, StepName(code), stepMs, totalMs);
  fflush(stdout);
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s selvodp-link\n", argv[0]);
    return 2;
  }
  const char* home = getenv("HOME");
  if (home == NULL || home[0] == '\0') {
    fprintf(stderr, "HOME is not set\n");
    return 2;
  }
  char folder[4096];
  snprintf(folder, sizeof folder, "%s/.selvo-palvine", home);
  mkdir(folder, 0700);
  Lib_LogInit("ui", folder);

  printf("Provisioning from the link...\n");
  double start = NowMs(), last = start;
  Lib_ProfileAddAsync(argv[1]);
  /* A value no poll returns, so the first status is always printed. */
  int64_t shown = -1000;
  for (;;) {
    int64_t code = Lib_ProfileAddStatusPercent();
    if (code != shown) {
      double now = NowMs();
      Progress(code, now - last, now - start);
      last = now;
      shown = code;
    }
    /* 100 means done and a negative code means failure; either one ends the loop. */
    if (code == 100 || code < 0) break;
    /* Polls every 10 ms. */
    struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, NULL);
  }

  char* text = NULL;
  /* `shown` holds the last code read, which is the one that ended the loop. */
  int ok = shown == 100;
  if (!ok) {
    Lib_ProfileAddStatusDetail(&text);
    /* The detail text comes back allocated and is released with free after printing. */
    printf("\nThe add failed at code %lld:\n%s\n", (long long)shown, text);
    free(text);
  }
  Lib_ProfileList(&text);
  printf("\nStored profiles (Lib_ProfileList):\n%s\n", text);
  free(text);
  /* The add's background task may still be sending its event. */
  struct timespec settle = {0, 300 * 1000 * 1000};
  nanosleep(&settle, NULL);
  Lib_LogClose();
  return ok ? 0 : 1;
}
