/* The keyboard of the KDE tests' user: keys sent into KWin through its fake-input protocol, which KWin
 * grants only to a program whose desktop file names the interface (X-KDE-Wayland-Interfaces). One command
 * a line on standard input, "down CODE" or "up CODE" with a Linux key code; each is answered "ok" once
 * KWin has it (a round trip), so the test sets the pace. At the end of input every key still down goes
 * up. */
#include "fake-input-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

enum { kMaxKeys = 768 };

static struct org_kde_kwin_fake_input* s_fakeInput;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        s_fakeInput = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
    }
}

static void globalRemove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener s_registryListener = {global, globalRemove};

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (display == NULL) {
        fprintf(stderr, "qv-fake-keys: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &s_registryListener, NULL);
    wl_display_roundtrip(display);
    if (s_fakeInput == NULL) {
        fprintf(stderr, "qv-fake-keys: the compositor offers no fake input (version 4)\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(s_fakeInput, "qv-fake-keys", "keys of the tests' user");
    if (wl_display_roundtrip(display) < 0) {
        fprintf(stderr, "qv-fake-keys: the compositor refused fake input\n");
        return 1;
    }
    setvbuf(stdout, NULL, _IOLBF, 0);
    printf("ready\n");

    static unsigned char down[kMaxKeys];
    char line[128];
    while (fgets(line, sizeof line, stdin) != NULL) {
        char verb[16];
        unsigned code = 0;
        if (sscanf(line, "%15s %u", verb, &code) != 2 || code >= kMaxKeys ||
            (strcmp(verb, "down") != 0 && strcmp(verb, "up") != 0)) {
            printf("error\n");
            continue;
        }
        const int pressed = strcmp(verb, "down") == 0;
        org_kde_kwin_fake_input_keyboard_key(s_fakeInput, code, pressed ? 1 : 0);
        down[code] = (unsigned char)pressed;
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "qv-fake-keys: the compositor went away\n");
            return 1;
        }
        printf("ok\n");
    }
    for (unsigned code = 0; code < kMaxKeys; ++code) {
        if (down[code]) {
            org_kde_kwin_fake_input_keyboard_key(s_fakeInput, code, 0);
        }
    }
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
