// SPDX-License-Identifier: GPL-3.0-or-later
/* A GTK module that lets program_test.sh read what the program shows
 * without touching the program: loaded through GTK_MODULES, it appends
 * the text of every label as it is mapped (so the wording of message
 * boxes can be checked) and, on SIGUSR1, the name and text of every entry
 * of every window, to the file named by VELKOR_PROBE_LOG. Texts are
 * escaped with g_strescape, so a carriage return reads as "\r". */
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <stdio.h>

static FILE *open_log(void) {
  const char *path = g_getenv("VELKOR_PROBE_LOG");
  return path ? fopen(path, "a") : NULL;
}

static void write_line(FILE *f, const char *kind, const char *name, const char *text) {
  gchar *escaped = g_strescape(text, NULL);
  if (name)
    fprintf(f, "%s %s %s\n", kind, name, escaped);
  else
    fprintf(f, "%s %s\n", kind, escaped);
  g_free(escaped);
}

static gboolean on_map(GSignalInvocationHint *hint, guint n, const GValue *values, gpointer data) {
  (void)hint;
  (void)n;
  (void)data;
  GtkWidget *widget = GTK_WIDGET(g_value_get_object(&values[0]));
  if (!GTK_IS_LABEL(widget)) return TRUE;
  FILE *f = open_log();
  if (!f) return TRUE;
  write_line(f, "label", NULL, gtk_label_get_text(GTK_LABEL(widget)));
  fclose(f);
  return TRUE;
}

static void dump_entries(GtkWidget *widget, gpointer data) {
  FILE *f = data;
  if (GTK_IS_ENTRY(widget))
    write_line(f, "entry", gtk_widget_get_name(widget), gtk_entry_get_text(GTK_ENTRY(widget)));
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), dump_entries, f);
}

static gboolean on_usr1(gpointer data) {
  (void)data;
  FILE *f = open_log();
  if (!f) return TRUE;
  GList *windows = gtk_window_list_toplevels();
  for (GList *w = windows; w; w = w->next) dump_entries(GTK_WIDGET(w->data), f);
  g_list_free(windows);
  fprintf(f, "dump-end\n");
  fclose(f);
  return TRUE;
}

G_MODULE_EXPORT void gtk_module_init(gint *argc, gchar ***argv) {
  (void)argc;
  (void)argv;
  g_type_class_ref(GTK_TYPE_LABEL);
  g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, on_map, NULL, NULL);
  g_unix_signal_add(SIGUSR1, on_usr1, NULL);
}
