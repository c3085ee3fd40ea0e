/* Initialises the engine log through the public header and says where it went. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "palvine.h"

int main(int argc, char** argv) {
  const char* home = getenv("HOME");
  char folder[4096];
  if (argc > 1) {
    /* A folder path given as an argument is used as is, cut to 4095 bytes. */
    snprintf(folder, sizeof folder, "%s", argv[1]);
  } else {
    if (home == NULL || home[0] == '\0') {
      fprintf(stderr, "HOME is not set\n");
      return 1;
    }
    snprintf(folder, sizeof folder, "%s/.selvo-palvine", home);
  }
  /* The result is not checked, so a folder that already exists is simply used. */
  mkdir(folder, 0700);
  Lib_LogInit("ui", folder);
  Lib_Log("log_demo.c", __LINE__, "hello from the log demo", 0);
  Lib_Log("log_demo.c", __LINE__, "a warning line", 1);
  Lib_LogClose();
  /* The path shown is put together here from the folder and the name "ui". */
  printf("log written to %s/ui.log\n", folder);
  return 0;
}
