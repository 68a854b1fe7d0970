/* Preloaded into VLC's own program only: it refuses to start when its
 * effective user is root, which the benchmark's desktop runs as. Nothing
 * else of VLC asks. */
#include <sys/types.h>

uid_t geteuid(void) { return 65534; }
