/* Preloaded into VLC's own program only: it refuses to start when its
 * effective user is root, which the benchmark's desktop runs as, and Qt
 * refuses a program whose effective user differs from its real one. Both
 * are told one other user. */
#include <sys/types.h>

uid_t getuid(void) { return 65534; }
uid_t geteuid(void) { return 65534; }
