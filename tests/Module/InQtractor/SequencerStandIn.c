/* Preloaded into Qtractor on machines without an ALSA sequencer (no /dev/snd): answers the
 * snd_seq_* calls Qtractor's MIDI engine makes on its sequencer handles, so that its engine
 * starts. There are no other clients; events sent are dropped, none ever arrive. Qtractor
 * feeds a track's plug-ins from its clips itself, so they still play. The accessors of the
 * info structures stay libasound's own, they touch no device. Any of Qtractor's threads. */
#include <alsa/asoundlib.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Each open handle has its own eight queues. Asking for a ninth on the same handle yields -EBUSY. */
enum { queueCount = 8 };

/* What a snd_seq_t* from snd_seq_open really points to. Only functions that know this layout may
   be given the handle; the info accessors left to libasound take no handle, so they never see it. */
struct StandIn {
    int client;
    /* Counts up from 0 and is never lowered, so a port number is not handed out twice on one
       handle. */
    int nextPort;
    int pipe[2]; /* poll(2) on its read end: never readable */
    /* Raw room for libasound's opaque tempo structure, whose size is known only at run time.
       snd_seq_alloc_queue checks that it fits. */
    unsigned char tempo[queueCount][64];
    int queueUsed[queueCount];
};

/* One lock for all handles: it guards nextClient and each handle's nextPort, tempo and queueUsed.
   The client and pipe fields need none, as they are written only before snd_seq_open hands the
   handle out. */
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int nextClient = 128; /* the first id ALSA gives an application */

static struct StandIn* standIn(snd_seq_t* handle) { return (struct StandIn*)handle; }

int snd_seq_open(snd_seq_t** handle, const char* name, int streams, int mode) {
    (void)name;
    (void)streams;
    (void)mode;
    if (handle == NULL) return -EINVAL;
    /* The zeroed memory is the starting state: first port 0, all queues free. */
    struct StandIn* seq = calloc(1, sizeof *seq);
    if (seq == NULL) return -ENOMEM;
    if (pipe2(seq->pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        free(seq);
        return -errno;
    }
    /* Two handles opened at once still get different ids, 128 and 129 for the first two. Closing a
       handle does not give its id back. */
    pthread_mutex_lock(&lock);
    seq->client = nextClient++;
    pthread_mutex_unlock(&lock);
    *handle = (snd_seq_t*)seq;
    return 0;
}

/* Frees the handle without taking the lock, so no other thread may still be using it or polling
   its descriptor. */
int snd_seq_close(snd_seq_t* handle) {
    struct StandIn* seq = standIn(handle);
    if (seq == NULL) return -EINVAL;
    close(seq->pipe[0]);
    close(seq->pipe[1]);
    free(seq);
    return 0;
}

int snd_seq_client_id(snd_seq_t* handle) { return standIn(handle)->client; }
int snd_seq_set_client_name(snd_seq_t* handle, const char* name) {
    (void)handle;
    (void)name;
    return 0;
}

int snd_seq_create_simple_port(snd_seq_t* handle, const char* name, unsigned int caps,
                               unsigned int type) {
    (void)name;
    (void)caps;
    (void)type;
    pthread_mutex_lock(&lock);
    const int port = standIn(handle)->nextPort++;
    pthread_mutex_unlock(&lock);
    return port;
}
/* The number stays used up: create, create, delete port 0, create gives ports 0, 1 and 2. */
int snd_seq_delete_simple_port(snd_seq_t* handle, int port) {
    (void)handle;
    (void)port;
    return 0;
}
/* Only the address is filled in. Whatever snd_seq_set_port_info was given is not kept, so the
   other fields read as zero here, and the port number is not checked against those created. */
int snd_seq_get_port_info(snd_seq_t* handle, int port, snd_seq_port_info_t* info) {
    memset(info, 0, snd_seq_port_info_sizeof());
    snd_seq_port_info_set_client(info, standIn(handle)->client);
    snd_seq_port_info_set_port(info, port);
    return 0;
}
int snd_seq_set_port_info(snd_seq_t* handle, int port, snd_seq_port_info_t* info) {
    (void)handle;
    (void)port;
    (void)info;
    return 0;
}

/* No other clients or ports, nobody subscribed. */
int snd_seq_get_any_client_info(snd_seq_t* handle, int client, snd_seq_client_info_t* info) {
    (void)handle;
    (void)client;
    (void)info;
    return -ENOENT;
}
int snd_seq_get_any_port_info(snd_seq_t* handle, int client, int port, snd_seq_port_info_t* info) {
    (void)handle;
    (void)client;
    (void)port;
    (void)info;
    return -ENOENT;
}
/* Callers walk the clients until a negative result, so the first call already ends the walk. */
int snd_seq_query_next_client(snd_seq_t* handle, snd_seq_client_info_t* info) {
    (void)handle;
    (void)info;
    return -ENOENT;
}
int snd_seq_query_next_port(snd_seq_t* handle, snd_seq_port_info_t* info) {
    (void)handle;
    (void)info;
    return -ENOENT;
}
int snd_seq_query_port_subscribers(snd_seq_t* handle, snd_seq_query_subscribe_t* subs) {
    (void)handle;
    (void)subs;
    return -ENOENT;
}
/* Reports success but records nothing; a later snd_seq_query_port_subscribers still finds no
   subscriber. */
int snd_seq_subscribe_port(snd_seq_t* handle, snd_seq_port_subscribe_t* sub) {
    (void)handle;
    (void)sub;
    return 0;
}
int snd_seq_unsubscribe_port(snd_seq_t* handle, snd_seq_port_subscribe_t* sub) {
    (void)handle;
    (void)sub;
    return 0;
}

/* Queues: their tempo kept as set, their clock at 0. */
int snd_seq_alloc_queue(snd_seq_t* handle) {
    struct StandIn* seq = standIn(handle);
    /* The copies in snd_seq_get_queue_tempo and snd_seq_set_queue_tempo use the run-time size on a
       64-byte slot, so a larger structure must be refused before a queue is given out. */
    if (snd_seq_queue_tempo_sizeof() > sizeof seq->tempo[0]) return -ENOMEM;
    pthread_mutex_lock(&lock);
    /* Doubles as the result and the loop's stop condition: it stays negative until a free slot is
       found. With queues 0 and 1 in use the loop ends with 2; with all in use -EBUSY is left. */
    int queue = -EBUSY;
    for (int q = 0; q < queueCount && queue < 0; ++q) {
        if (seq->queueUsed[q]) continue;
        seq->queueUsed[q] = 1;
        snd_seq_queue_tempo_t* tempo = (snd_seq_queue_tempo_t*)seq->tempo[q];
        /* A slot freed earlier still holds its former user's tempo, so it is wiped before the
           defaults go in. */
        memset(tempo, 0, sizeof seq->tempo[q]);
        /* Microseconds per quarter note: 60000000 / 500000 = 120 beats per minute, at 96 ticks per
           quarter note. Skew equal to its base means normal speed. */
        snd_seq_queue_tempo_set_tempo(tempo, 500000);
        snd_seq_queue_tempo_set_ppq(tempo, 96);
        snd_seq_queue_tempo_set_skew(tempo, 0x10000);
        snd_seq_queue_tempo_set_skew_base(tempo, 0x10000);
        queue = q;
    }
    pthread_mutex_unlock(&lock);
    return queue;
}
int snd_seq_free_queue(snd_seq_t* handle, int queue) {
    if (queue < 0 || queue >= queueCount) return -EINVAL;
    pthread_mutex_lock(&lock);
    standIn(handle)->queueUsed[queue] = 0;
    pthread_mutex_unlock(&lock);
    return 0;
}
int snd_seq_get_queue_tempo(snd_seq_t* handle, int queue, snd_seq_queue_tempo_t* tempo) {
    /* Only the range is checked, not whether the queue is allocated: a freed queue still answers
       with its last tempo. */
    if (queue < 0 || queue >= queueCount) return -EINVAL;
    pthread_mutex_lock(&lock);
    memcpy(tempo, standIn(handle)->tempo[queue], snd_seq_queue_tempo_sizeof());
    pthread_mutex_unlock(&lock);
    return 0;
}
int snd_seq_set_queue_tempo(snd_seq_t* handle, int queue, snd_seq_queue_tempo_t* tempo) {
    if (queue < 0 || queue >= queueCount) return -EINVAL;
    pthread_mutex_lock(&lock);
    memcpy(standIn(handle)->tempo[queue], tempo, snd_seq_queue_tempo_sizeof());
    pthread_mutex_unlock(&lock);
    return 0;
}
int snd_seq_set_queue_timer(snd_seq_t* handle, int queue, snd_seq_queue_timer_t* timer) {
    (void)handle;
    (void)queue;
    (void)timer;
    return 0;
}
/* Start, stop and the like succeed without effect, so the status below reads the same before and
   after them. */
int snd_seq_control_queue(snd_seq_t* handle, int queue, int type, int value, snd_seq_event_t* ev) {
    (void)handle;
    (void)queue;
    (void)type;
    (void)value;
    (void)ev;
    return 0;
}
int snd_seq_get_queue_status(snd_seq_t* handle, int queue, snd_seq_queue_status_t* status) {
    (void)handle;
    (void)queue;
    memset(status, 0, snd_seq_queue_status_sizeof());
    return 0;
}

/* Events: nothing arrives, whatever is sent is dropped. */
int snd_seq_poll_descriptors_count(snd_seq_t* handle, short events) {
    (void)handle;
    (void)events;
    /* Must match the number of entries snd_seq_poll_descriptors fills, as callers size their array
       by it. */
    return 1;
}
int snd_seq_poll_descriptors(snd_seq_t* handle, struct pollfd* pfds, unsigned int space,
                             short events) {
    if (space < 1) return 0;
    /* The write end stays open as long as the handle does; were it closed, poll would report a
       hang-up and wake the caller again and again. */
    pfds[0].fd = standIn(handle)->pipe[0];
    pfds[0].events = events;
    pfds[0].revents = 0;
    return 1;
}
int snd_seq_event_input(snd_seq_t* handle, snd_seq_event_t** ev) {
    (void)handle;
    if (ev != NULL) *ev = NULL;
    /* Returned at once whatever mode the handle was opened with, so a reading thread has to do its
       waiting in poll. */
    return -EAGAIN;
}
int snd_seq_event_input_pending(snd_seq_t* handle, int fetch) {
    (void)handle;
    (void)fetch;
    return 0;
}
int snd_seq_event_output(snd_seq_t* handle, snd_seq_event_t* ev) {
    (void)handle;
    (void)ev;
    return 0;
}
int snd_seq_event_output_direct(snd_seq_t* handle, snd_seq_event_t* ev) {
    (void)handle;
    (void)ev;
    return 0;
}
/* Zero tells the caller that no output is left over, so it has no reason to drain again. */
int snd_seq_drain_output(snd_seq_t* handle) {
    (void)handle;
    return 0;
}
int snd_seq_drop_output(snd_seq_t* handle) {
    (void)handle;
    return 0;
}
int snd_seq_drop_input(snd_seq_t* handle) {
    (void)handle;
    return 0;
}
int snd_seq_remove_events(snd_seq_t* handle, snd_seq_remove_events_t* spec) {
    (void)handle;
    (void)spec;
    return 0;
}
