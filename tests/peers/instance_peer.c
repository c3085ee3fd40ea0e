/* Test peer for the single-instance control and the log archive: one engine
 * process driven through palvine.h alone. Answers on standard output, one
 * line per step; the engine's log lines go to standard error.
 *
 *   hold [argument]        start, print the result, wait for a line or EOF, stop
 *   once [argument]        start, print the result, exit without stopping
 *   spawn-hold             start, run /bin/sleep 60, print "<result> <pid>", wait to be killed
 *   loop <seconds> <mark>  start and stop for a while; exit 3 when two holders overlap
 *   sendlogs               print the result of Lib_SendLogs
 *   app [argument]         the window's start: open the log in ~/.selvo-palvine,
 *                          start, print the result; the first instance then
 *                          waits for a line or EOF and stops; exit 2 otherwise */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "palvine.h"

extern char** environ;

static int WaitForLine(void) {
  char line[64];
  return fgets(line, sizeof line, stdin) != NULL;
}

static double Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static void Pause(long microseconds) {
  struct timespec wait = {0, microseconds * 1000};
  nanosleep(&wait, NULL);
}

/* The lock file at its path must be the one this holder wrote its id into. */
static int LockFileStartsWithPid(void) {
  char* params = NULL;
  int64_t length = Lib_GetParamsFilePath(&params);
  int ok = 0;
  if (length > 7) {
    params[length - 7] = '\0'; /* drop "-params" */
    int fd = open(params, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      char content[64] = {0};
      char pid[32];
      ssize_t n = read(fd, content, sizeof content - 1);
      snprintf(pid, sizeof pid, "%d", (int)getpid());
      ok = n >= (ssize_t)strlen(pid) && strncmp(content, pid, strlen(pid)) == 0;
      close(fd);
    }
  }
  free(params);
  return ok;
}

static int Loop(double seconds, const char* mark) {
  long held = 0;
  double end = Now() + seconds;
  while (Now() < end) {
    if (Lib_StartInstance("") == 0) {
      int fd = open(mark, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) {
        printf("overlap\n");
        return 3;
      }
      close(fd);
      if (!LockFileStartsWithPid()) {
        printf("foreign lock file\n");
        return 4;
      }
      ++held;
      Pause(200);
      unlink(mark);
      Lib_StopInstance();
    }
    Pause(100);
  }
  printf("held %ld\n", held);
  return 0;
}

int main(int argc, char** argv) {
  setvbuf(stdout, NULL, _IOLBF, 0);
  if (argc < 2) return 64;
  const char* command = argv[1];
  const char* argument = argc > 2 ? argv[2] : "";

  if (strcmp(command, "hold") == 0) {
    int64_t result = Lib_StartInstance(argument);
    printf("%lld\n", (long long)result);
    WaitForLine();
    Lib_StopInstance();
    printf("stopped\n");
    return 0;
  }
  if (strcmp(command, "once") == 0) {
    int64_t result = Lib_StartInstance(argument);
    printf("%lld\n", (long long)result);
    return (int)result;
  }
  if (strcmp(command, "spawn-hold") == 0) {
    int64_t result = Lib_StartInstance("");
    pid_t child;
    char* childArgv[] = {"sleep", "60", NULL};
    if (posix_spawn(&child, "/bin/sleep", NULL, NULL, childArgv, environ) != 0) return 65;
    printf("%lld %d\n", (long long)result, (int)child);
    for (;;) pause();
  }
  if (strcmp(command, "loop") == 0 && argc > 3) return Loop(atof(argv[2]), argv[3]);
  if (strcmp(command, "app") == 0) {
    const char* home = getenv("HOME");
    char folder[4096];
    snprintf(folder, sizeof folder, "%s/.selvo-palvine", home != NULL ? home : "");
    if (!Lib_LogInit("ui", folder)) return 2;
    int64_t result = Lib_StartInstance(argument);
    printf("%lld\n", (long long)result);
    if (result == 0) {
      WaitForLine();
      Lib_StopInstance();
      printf("stopped\n");
    }
    Lib_LogClose();
    return result == 0 ? 0 : 2;
  }
  if (strcmp(command, "sendlogs") == 0) {
    printf("%lld\n", (long long)Lib_SendLogs());
    return 0;
  }
  return 64;
}
