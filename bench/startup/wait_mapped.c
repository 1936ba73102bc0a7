/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Times a program's start-up as a user sees it: from just before exec until
 * its top-level window is mapped, then stops it and reports its peak
 * resident set.
 *
 *   wait_mapped PROGRAM [ARG...]
 *   prints "MICROSECONDS PEAK_RSS_KIB" on one line
 *
 * A window manager reparents the top-level into its frame, so the MapNotify
 * on the root window is the frame's, not the program's. Instead every new
 * child of the root is watched itself (StructureNotifyMask reports its own
 * map wherever it lives), and a map counts only for a window whose
 * _NET_WM_PID is the child's pid and that is not override-redirect (menus,
 * tooltips). A window mapped before we got round to watching it is caught
 * by asking for its map state right after selecting. PROGRAM must make the
 * window itself: behind a wrapper (strace, valgrind) the pid differs and the
 * wait ends in the timeout. */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const double kTimeoutSeconds = 30.0;

static double now_us(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e6 + (double)ts.tv_nsec / 1e3;
}

/* A window that vanished between the event and our request is no error. */
static int ignore_x_errors(Display *dpy, XErrorEvent *ev)
{
    (void)dpy;
    (void)ev;
    return 0;
}

static long window_pid(Display *dpy, Atom net_wm_pid, Window w)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (type == XA_CARDINAL && format == 32 && count == 1) pid = (long)*(unsigned long *)data;
        XFree(data);
    }
    return pid;
}

static int is_program_toplevel(Display *dpy, Atom net_wm_pid, Window w, pid_t child)
{
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(dpy, w, &attrs) || attrs.override_redirect) return 0;
    return window_pid(dpy, net_wm_pid, w) == (long)child;
}

/* Waits for the child's top-level map; returns 0 on success, -1 when the
 * child died or the timeout passed. */
static int wait_for_map(Display *dpy, Atom net_wm_pid, pid_t child)
{
    const double deadline = now_us() + kTimeoutSeconds * 1e6;
    const int fd = ConnectionNumber(dpy);
    for (;;) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == CreateNotify && ev.xcreatewindow.parent == DefaultRootWindow(dpy) &&
                !ev.xcreatewindow.override_redirect) {
                Window w = ev.xcreatewindow.window;
                XSelectInput(dpy, w, StructureNotifyMask);
                XWindowAttributes attrs;
                if (XGetWindowAttributes(dpy, w, &attrs) && attrs.map_state != IsUnmapped &&
                    is_program_toplevel(dpy, net_wm_pid, w, child))
                    return 0;
            } else if (ev.type == MapNotify && ev.xmap.event == ev.xmap.window &&
                       is_program_toplevel(dpy, net_wm_pid, ev.xmap.window, child)) {
                return 0;
            }
        }
        int status;
        if (waitpid(child, &status, WNOHANG) == child) {
            fprintf(stderr, "wait_mapped: the program ended before its window was mapped\n");
            return -1;
        }
        double left = deadline - now_us();
        if (left <= 0) {
            fprintf(stderr, "wait_mapped: no window after %.0f s\n", kTimeoutSeconds);
            return -1;
        }
        /* Wake now and then to notice a child that died without a window. */
        if (left > 50000) left = 50000;
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        struct timeval tv = {0, (suseconds_t)left};
        if (select(fd + 1, &fds, NULL, NULL, &tv) < 0 && errno != EINTR) return -1;
    }
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: wait_mapped PROGRAM [ARG...]\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "wait_mapped: cannot open display\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_errors);
    Atom net_wm_pid = XInternAtom(dpy, "_NET_WM_PID", False);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    /* The selection must be in force before the program can create anything. */
    XSync(dpy, False);

    const double start = now_us();
    pid_t child = fork();
    if (child < 0) {
        perror("wait_mapped: fork");
        return 1;
    }
    if (child == 0) {
        close(ConnectionNumber(dpy));
        execvp(argv[1], argv + 1);
        perror("wait_mapped: exec");
        _exit(127);
    }

    const int ok = wait_for_map(dpy, net_wm_pid, child) == 0;
    const double elapsed = now_us() - start;

    kill(child, SIGTERM);
    int status;
    struct rusage usage;
    memset(&usage, 0, sizeof usage);
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    XCloseDisplay(dpy);
    if (!ok) return 1;
    printf("%.0f %ld\n", elapsed, usage.ru_maxrss);
    return 0;
}
