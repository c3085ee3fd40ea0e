/* Test peer for the profile store shared by processes: one engine process
 * driven through palvine.h alone. Reads one command a line from the FIFO
 * named by its argument and answers each on standard output; the engine's log
 * lines go to standard error.
 *
 *   add <link>                 Lib_ProfileAdd; prints "added 1" or "added 0"
 *   revoke <index> <0|1>       Lib_RevokeCurrentProfile; prints "revoked 1" or "revoked 0"
 *   delete <index>             Lib_ProfileDelete; prints "deleted 1" or "deleted 0"
 *   count                      prints "count <n>"
 *   list                       Lib_ProfileList; prints "listed <count>"
 *   refresh <index>            Lib_ProfileRefresh; prints "refreshed <progress code>"
 *   certs <index>              Lib_SSCertificateList; prints "certs <length of the list text>"
 *   revokecert <index> <device>  Lib_RevokeCertificate; prints "revokedcert 1" or "revokedcert 0" */
#define _GNU_SOURCE
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "palvine.h"

int main(int argc, char** argv) {
  setvbuf(stdout, NULL, _IOLBF, 0);
  if (argc < 2) return 64;
  printf("ready\n");
  FILE* commands = fopen(argv[1], "r");
  if (commands == NULL) return 65;
  char line[8192];
  while (fgets(line, sizeof line, commands) != NULL) {
    line[strcspn(line, "\n")] = '\0';
    if (strncmp(line, "add ", 4) == 0) {
      char* out = NULL;
      Lib_ProfileAdd(line + 4, &out);
      /* The document arrives encoded once more as a JSON string. */
      bool added = out != NULL && strstr(out, "result\\\": true") != NULL;
      free(out);
      printf("added %d\n", added ? 1 : 0);
    } else if (strncmp(line, "revoke ", 7) == 0) {
      long long index = 0;
      int revoked = 0;
      if (sscanf(line + 7, "%lld %d", &index, &revoked) != 2) return 66;
      printf("revoked %d\n", Lib_RevokeCurrentProfile(index, revoked != 0) ? 1 : 0);
    } else if (strncmp(line, "delete ", 7) == 0) {
      char* out = NULL;
      Lib_ProfileDelete(strtoll(line + 7, NULL, 10), &out);
      bool deleted = out != NULL && strstr(out, "\"result\": true") != NULL;
      free(out);
      printf("deleted %d\n", deleted ? 1 : 0);
    } else if (strcmp(line, "count") == 0) {
      printf("count %lld\n", (long long)Lib_ProfileCount());
    } else if (strcmp(line, "list") == 0) {
      char* out = NULL;
      Lib_ProfileList(&out);
      long long count = -1;
      const char* at = out != NULL ? strstr(out, "\"count\": ") : NULL;
      if (at != NULL) count = strtoll(at + 9, NULL, 10);
      free(out);
      printf("listed %lld\n", count);
    } else if (strncmp(line, "refresh ", 8) == 0) {
      Lib_ProfileRefresh(strtoll(line + 8, NULL, 10));
      printf("refreshed %lld\n", (long long)Lib_ProfileAddStatusPercent());
    } else if (strncmp(line, "certs ", 6) == 0) {
      /* The engine prints the list to standard output: it goes to standard
       * error here, so the answer stays one line. */
      fflush(stdout);
      int answers = dup(STDOUT_FILENO);
      if (answers < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 68;
      char* out = NULL;
      long long length = (long long)Lib_SSCertificateList(strtoll(line + 6, NULL, 10), &out);
      free(out);
      fflush(stdout);
      if (dup2(answers, STDOUT_FILENO) < 0) return 68;
      close(answers);
      printf("certs %lld\n", length);
    } else if (strncmp(line, "revokecert ", 11) == 0) {
      char* end = NULL;
      long long index = strtoll(line + 11, &end, 10);
      if (end == line + 11 || *end != ' ') return 66;
      char* out = NULL;
      Lib_RevokeCertificate(index, end + 1, &out);
      bool revoked = out != NULL && strstr(out, "\"result\": true") != NULL;
      free(out);
      printf("revokedcert %d\n", revoked ? 1 : 0);
    } else {
      return 67;
    }
  }
  return 0;
}
