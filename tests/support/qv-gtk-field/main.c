/* qv-gtk-field: a GTK 3 window with one text field, the GTK program the insertion tests dictate into
 * (on Wayland with GDK_BACKEND=wayland). It answers one line on standard output for each line on
 * standard input:
 *   text          -> "text <the field's text, UTF-8 in hex>"
 *   set <hex>     -> "ok" after the field holds that text
 *   focused       -> "focused 1" while the window has the keyboard focus, else "focused 0"
 *   paste         -> "ok" once the field asked for the clipboard, as its Ctrl+V binding does
 *   quit          -> ends the program
 * and prints "ready" once its window is shown. Texts go in hex so that any character, a line break
 * included, fits on one line. */
#include <gtk/gtk.h>

#include <stdio.h>
#include <string.h>

static GtkWidget* field;
static GtkWidget* window;

static void answer(const char* line) {
    fputs(line, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

static char* to_hex(const char* text) {
    static const char digits[] = "0123456789abcdef";
    const size_t length = strlen(text);
    char* hex = g_malloc(length * 2 + 1);
    for (size_t i = 0; i < length; ++i) {
        hex[2 * i] = digits[(unsigned char)text[i] >> 4];
        hex[2 * i + 1] = digits[(unsigned char)text[i] & 0xf];
    }
    hex[length * 2] = '\0';
    return hex;
}

static char* from_hex(const char* hex) {
    const size_t length = strlen(hex) / 2;
    char* text = g_malloc(length + 1);
    for (size_t i = 0; i < length; ++i) {
        text[i] = (char)(g_ascii_xdigit_value(hex[2 * i]) << 4 | g_ascii_xdigit_value(hex[2 * i + 1]));
    }
    text[length] = '\0';
    return text;
}

static void run_command(const char* line) {
    if (strcmp(line, "text") == 0) {
        char* hex = to_hex(gtk_entry_get_text(GTK_ENTRY(field)));
        char* reply = g_strconcat("text ", hex, NULL);
        answer(reply);
        g_free(reply);
        g_free(hex);
    } else if (strncmp(line, "set ", 4) == 0) {
        char* text = from_hex(line + 4);
        gtk_entry_set_text(GTK_ENTRY(field), text);
        gtk_editable_set_position(GTK_EDITABLE(field), -1);
        g_free(text);
        answer("ok");
    } else if (strcmp(line, "paste") == 0) {
        g_signal_emit_by_name(field, "paste-clipboard");
        answer("ok");
    } else if (strcmp(line, "quit") == 0) {
        gtk_main_quit();
    } else if (strcmp(line, "focused") == 0) {
        answer(gtk_window_has_toplevel_focus(GTK_WINDOW(window)) ? "focused 1" : "focused 0");
    } else {
        answer("error unknown command");
    }
}

static gboolean on_input(GIOChannel* channel, GIOCondition condition, gpointer data) {
    (void)condition;
    (void)data;
    gchar* line = NULL;
    gsize terminator = 0;
    const GIOStatus status = g_io_channel_read_line(channel, &line, NULL, &terminator, NULL);
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
        gtk_main_quit();  // the test went away
        return FALSE;
    }
    if (line != NULL) {
        line[terminator] = '\0';
        run_command(line);
        g_free(line);
    }
    return TRUE;
}

static void on_map(GtkWidget* widget, gpointer data) {
    (void)widget;
    (void)data;
    answer("ready");
}

int main(int argc, char** argv) {
    g_set_prgname("qv-gtk-field");
    gtk_init(&argc, &argv);
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "qv-gtk-field");
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 80);
    field = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(window), field);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    g_signal_connect(window, "map", G_CALLBACK(on_map), NULL);

    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_channel_set_encoding(input, NULL, NULL);
    g_io_add_watch(input, G_IO_IN | G_IO_HUP | G_IO_ERR, on_input, NULL);

    gtk_widget_show_all(window);
    gtk_widget_grab_focus(field);
    gtk_main();
    return 0;
}
