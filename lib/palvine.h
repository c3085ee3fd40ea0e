/* Palvine provisioning engine: the only interface the desktop application uses.
 *
 * Integers are signed 64-bit, flags one-byte booleans. Input texts are copied
 * before a call returns. Every output text is stored into *out as a new block
 * from malloc() holding the text and a NUL (also when empty); the result is its
 * length in bytes and the caller releases the block with free(). */
#ifndef PALVINE_H
#define PALVINE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int64_t Lib_ProfileList(char** out);
int64_t Lib_SSCertificateList(int64_t index, char** out);
int64_t Lib_ProfileCount(void);
int64_t Lib_SendLogs(void);
int64_t Lib_ProfileAdd(const char* link, char** out);
void Lib_ProfileAddAsync(const char* link);
int64_t Lib_ProfileAddStatusPercent(void);
bool Lib_ProfileAddStatusAuthFailed(void);
bool Lib_RevokeCurrentProfile(int64_t index, bool revoked);
int64_t Lib_ProfileGetFailedUrl(char** out);
int64_t Lib_ProfileAddStatusDetail(char** out);
int64_t Lib_ProfileDelete(int64_t index, char** out);
int64_t Lib_RevokeCertificate(int64_t index, const char* deviceIdentifier, char** out);
void Lib_ProfileRefresh(int64_t index);
int64_t Lib_StartInstance(const char* argument);
void Lib_StopInstance(void);
int64_t Lib_GetInstancePrams(char** out);
int64_t Lib_GetParamsFilePath(char** out);
bool Lib_LogInit(const char* componentName, const char* logFolder);
void Lib_Log(const char* sourceFile, int64_t line, const char* message, int64_t level);
void Lib_LogClose(void);

#ifdef __cplusplus
}
#endif

#endif /* PALVINE_H */
