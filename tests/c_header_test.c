/* The public header as a C program sees it: it compiles as C11 and links. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "palvine.h"

int main(void) {
  char folder[] = "/tmp/palvine-c-XXXXXX";
  if (mkdtemp(folder) == NULL) return 1;
  if (!Lib_LogInit("ui", folder)) return 1;
  Lib_Log("c_header_test.c", 17, "from C", 1);
  Lib_LogClose();

  char path[256];
  snprintf(path, sizeof path, "%s/ui.log", folder);
  FILE* file = fopen(path, "r");
  if (file == NULL) return 1;
  char content[4096] = {0};
  size_t n = fread(content, 1, sizeof content - 1, file);
  fclose(file);
  content[n] = '\0';
  unlink(path);
  rmdir(folder);
  if (strstr(content, "[WARN]:c_header_test.c:17:from C\n") == NULL) {
    fprintf(stderr, "missing line in:\n%s", content);
    return 1;
  }
  return 0;
}
