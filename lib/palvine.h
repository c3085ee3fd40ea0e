/* Palvine provisioning engine: the only interface the desktop application uses.
 *
 * Types: integers are signed 64-bit, flags one-byte booleans. A profile index
 * is a 0-based position in the profile list (Lib_ProfileList); any value may
 * be passed, the engine checks the range itself.
 *
 * Positions: an index names the profile at that position in the list as this
 * process last read it (its last Lib_ProfileList or Lib_ProfileCount, changed
 * by its own adds, refreshes, deletes and marks since), not the list as it
 * stands when the call runs: another engine process may have changed the store
 * meanwhile. Every call by index (Lib_ProfileRefresh, Lib_ProfileDelete,
 * Lib_SSCertificateList, Lib_RevokeCertificate, Lib_RevokeCurrentProfile)
 * finds that same profile in the store, compared whole but for its revoked
 * mark, wherever it stands now, and acts on it alone; when it is no longer
 * stored the call fails as for a bad index and logs that the list changed.
 * Before its first listing a process names the store as it stands. A save
 * never gives a profile the configuration URL another stored profile holds.
 *
 * Input texts are NUL-terminated and copied before the call returns, so the
 * caller may reuse its buffer at once; NULL reads as the empty text. The bytes
 * are passed on unchanged.
 *
 * Output texts: a function with a `char** out` stores into *out a new block
 * from malloc() holding the text and a NUL, on success and on failure alike,
 * also when the text is empty; its result is the text's length in bytes
 * without the NUL. The caller releases the block with free(). Only when that
 * block cannot be allocated does *out receive NULL (result 0). With out NULL
 * the text is dropped and only its length returned.
 *
 * Failures never cross as exceptions or signals: the profile operations report
 * in their JSON result, the other calls through the failure value given below.
 * An unexpected failure inside the engine (memory running out) is logged and
 * gives the call's failure value. The engine ends the process with exit status
 * 1, after logging why, when a call needs the data folder ~/.selvo-palvine and
 * $HOME is unset or empty, when the data folder cannot be created, when it or
 * the log's folder belongs to another user or cannot be made private, and when
 * the log file cannot be opened.
 *
 * Order: Lib_LogInit first (lines logged before it go to standard error), then
 * Lib_StartInstance; at exit Lib_StopInstance, then Lib_LogClose (lines logged
 * after it go to standard output). The other calls do not depend on the
 * instance lock; only the params file does.
 *
 * Threads and processes: any function may be called from any thread. The
 * profile operations (Lib_ProfileAdd, the add of Lib_ProfileAddAsync,
 * Lib_ProfileRefresh, Lib_ProfileDelete, Lib_SSCertificateList,
 * Lib_RevokeCertificate) run one at a time, also across the user's engine
 * processes: each holds a lock on ~/.selvo-palvine/operations.lock for its
 * whole run, and one called while another runs, in this process or another,
 * waits until that one has ended (a lock left by a process that died is
 * released by the system). Start only one at a time all the same: an add or
 * refresh started meanwhile shares the one status record with the running
 * one. Every other call may be made while an operation runs; the profile list
 * and count and Lib_RevokeCurrentProfile wait while the profile store is being
 * saved. Log lines are never interleaved.
 *
 * Connections follow the store: when an add, refresh or delete ends, whether
 * it succeeded or not, each network connection it installed, replaced or
 * removed is installed again, with its files, from the stored profile that
 * names it and was updated last, or removed with its files when no stored
 * profile names it. A stored profile left without its connection (the local
 * network service refused it) is named in the operation's "detail".
 *
 * Waiting: calls marked "network" wait on the provisioning service, the EST
 * server, the local network service and NetworkManager, and have no time limit
 * of their own: each HTTPS request gives up after 120 s to connect, after 120 s
 * at less than a byte a second and after 300 s in all (the provisioning event
 * that ends an operation after 30 s in all); each call of the local network
 * service gives up after 120 s without progress; each NetworkManager query
 * after sd-bus's 25 s. A network call makes several of these one after
 * another, so it can take many minutes: make it off the user-interface thread.
 * Calls marked "local" read or write local files only; they may also wait for
 * another process that is changing the profile store. The others return at
 * once. */
#ifndef PALVINE_H
#define PALVINE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The stored profiles as an indented JSON document: {"count": n, "profiles":
 * [{"index", "organization", "friendlyname", "ssid", "updated", "expires"
 * (Unix seconds, -62135596800 when unset), "isexpired", "isauthfailed",
 * "isrevoked"}] or null when none}. Local: the store is read again when it has
 * changed; an unreadable store leaves the list as last read (empty at first). */
int64_t Lib_ProfileList(char** out);

/* The credentials of the profile at `index` as a compact JSON document
 * {"certificates": [...]}: the newest per device, latest "valid_to" first,
 * this machine's marked "current_device"; also printed to standard output.
 * The empty text (result 0) when there is none, for a bad index and on every
 * failure. Network; a profile operation. */
int64_t Lib_SSCertificateList(int64_t index, char** out);

/* The number of stored profiles, after reading the store again when it has
 * changed (an unreadable store counts as last read). Local; 0 on an
 * unexpected failure. */
int64_t Lib_ProfileCount(void);

/* Copies the local network service's log into the data folder, then writes
 * ~/SelvoPalvineLogs.zip with every log of the data folder. 1 when the archive
 * was written in full; 0 when it could not be written or the folder not be
 * read to its end. A service log that cannot be copied is only logged. Local. */
int64_t Lib_SendLogs(void);

/* Runs a whole add of the provisioning `link` on the caller's thread; the
 * outcome also goes to the status calls. The text is the add's operation
 * result ({"result": bool, "detail": step log, "error": null or {}}) encoded
 * once more as a JSON string. Network; a profile operation. */
int64_t Lib_ProfileAdd(const char* link, char** out);

/* Starts an add of `link` in the background and returns; follow it with the
 * status calls. Resets the status to code 0 first. Waits only while an earlier
 * background add has not ended (after its final code: its closing event, at
 * most 30 s). */
void Lib_ProfileAddAsync(const char* link);

/* The progress code of the running or last add or refresh: 0 at the start, 10
 * to 90 after each completed step (a refresh has no 30), 100 when done. On
 * failure the failed step's code less one, negated (-9 link rejected, -19
 * endpoints, -29 access token, -39 user information, -49 network
 * configuration, -59 CA certificates, -69 enrollment, -79 installation, -89
 * saving), and -18 for a wired-only profile on a device without a wired
 * interface. Returns at once. */
int64_t Lib_ProfileAddStatusPercent(void);

/* Whether the last add or refresh left its profile marked as refused for the
 * user's sign-in (the service answered 401; a refresh that fails keeps the
 * stored profile's mark): Lib_ProfileGetFailedUrl then names the page to sign
 * in again. Returns at once. */
bool Lib_ProfileAddStatusAuthFailed(void);

/* Sets (`revoked` true) or clears the revoked mark of the stored profile at
 * `index` and saves the store. True when saved; false for a bad index or when
 * the store cannot be saved (the mark then stays as it was). Local. */
bool Lib_RevokeCurrentProfile(int64_t index, bool revoked);

/* The page to sign in again that the service named for the profile the running
 * or last profile operation worked on (after a failed add or refresh: the one
 * to open); the empty text when it named none. Returns at once. */
int64_t Lib_ProfileGetFailedUrl(char** out);

/* The status record of the running or last add or refresh as an indented
 * operation result: {"result": bool, "detail": the step log, "error": null or
 * {} when a step failed}. Read it once the code is 100 or negative. Returns at
 * once. */
int64_t Lib_ProfileAddStatusDetail(char** out);

/* Deletes the stored profile at `index`: its network connections, certificate
 * files and store entry. A connection another stored profile names (the same
 * name and kind, wired or wireless) stays, installed from that profile. The
 * text is the operation result ({"result", "detail", "error"}): "result" true
 * once the connections and the entry are gone (files that stay are only
 * noted), otherwise false, also when the entry is gone but the local service
 * refused to remove one of its connections (the detail names it; the next
 * profile operation asks again); "error" is {} only for a bad index.
 * Network; a profile operation. */
int64_t Lib_ProfileDelete(int64_t index, char** out);

/* Revokes the newest credential of `deviceIdentifier` in the list of the
 * profile at `index`. The text is the operation result: "result" true when
 * the service revoked at least one, otherwise false with "error" {}. Network;
 * a profile operation. */
int64_t Lib_RevokeCertificate(int64_t index, const char* deviceIdentifier, char** out);

/* Provisions the stored profile at `index` again on the caller's thread and
 * replaces its connections. The outcome goes to the status calls only; a bad
 * index changes nothing there. Network; a profile operation. */
void Lib_ProfileRefresh(int64_t index);

/* Single-instance start: 0 when this process now holds the instance lock, 1
 * otherwise, after handing a non-empty `argument` (a provisioning link) to the
 * first instance through the params file. Also 1 when the lock was taken but
 * the params file could not be made, and on an unexpected failure. Local. */
int64_t Lib_StartInstance(const char* argument);

/* Removes the instance lock file and releases the lock, when this process
 * holds it. Local. */
void Lib_StopInstance(void);

/* The params file's text: the argument a later instance handed over, or the
 * empty text (also when it cannot be read). Local; after Lib_StartInstance. */
int64_t Lib_GetInstancePrams(char** out);

/* The path of the params file to watch; the empty text (result 0) when no
 * path can be formed. Returns at once; the file exists after
 * Lib_StartInstance. */
int64_t Lib_GetParamsFilePath(char** out);

/* Opens <logFolder>/<componentName>.log for appending (a log over 1 MiB is
 * first moved to <componentName>.log.old) and writes the start banner. True;
 * false only on an unexpected failure. Ends the process when the log cannot be
 * opened or its folder belongs to another user. Local; call first. */
bool Lib_LogInit(const char* componentName, const char* logFolder);

/* Writes one log line "<sourceFile>:<line>:<message>" at `level`: 0 INFO, 1
 * WARN, anything else ERRO. Local; from any thread at any time. */
void Lib_Log(const char* sourceFile, int64_t line, const char* message, int64_t level);

/* Writes the stop banner and closes the log. Local; call last. */
void Lib_LogClose(void);

#ifdef __cplusplus
}
#endif

#endif /* PALVINE_H */
