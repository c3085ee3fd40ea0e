// C interface of the credential list and revocation.
#include "palvine.h"

#include <string>

#include "common/credentials.h"
#include "common/utilities/c_boundary.h"

// The index goes as decimal text (3 becomes "3"), and only the list member crosses; a bad index or
// any failure gives the empty text.
int64_t Lib_SSCertificateList(int64_t index, char** out) {
  return palvine::GuardedText("Lib_SSCertificateList", out,
                              [&] { return palvine::SSProfileList(std::to_string(index)).list; });
}

int64_t Lib_RevokeCertificate(int64_t index, const char* deviceIdentifier, char** out) {
  return palvine::GuardedText("Lib_RevokeCertificate", out, [&] {
    // A NULL deviceIdentifier reads as the empty text.
    return palvine::SSRevokeProfile(std::to_string(index), palvine::InText(deviceIdentifier));
  });
}
