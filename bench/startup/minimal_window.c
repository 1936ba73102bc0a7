/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The yardstick for Velkor's start-up: the least a GTK 2 program with the
 * same kinds of widgets and the same client size has to pay. A menu bar, a
 * spin button, an entry and a drawing area in a 1086 x 437 window; nothing
 * is computed and nothing is read from disk, so any time Velkor spends
 * beyond this is its own. */
#define GLIB_DISABLE_DEPRECATION_WARNINGS
#include <gtk/gtk.h>

static gboolean on_expose(GtkWidget *area, GdkEventExpose *event, gpointer data)
{
    (void)event;
    (void)data;
    /* Paint something with cairo, as the chart does, so the first expose
     * loads the same drawing path. */
    cairo_t *cr = gdk_cairo_create(area->window);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, 10, 10);
    cairo_line_to(cr, area->allocation.width - 10, area->allocation.height - 10);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return TRUE;
}

int main(int argc, char **argv)
{
    gtk_init(&argc, &argv);

    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Minimal");
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    GtkWidget *vbox = gtk_vbox_new(FALSE, 0);
    gtk_widget_set_size_request(vbox, 1086, 437);
    gtk_container_add(GTK_CONTAINER(window), vbox);

    GtkWidget *menubar = gtk_menu_bar_new();
    GtkWidget *menu = gtk_menu_new();
    GtkWidget *item = gtk_menu_item_new_with_mnemonic("_Datei");
    GtkWidget *quit = gtk_menu_item_new_with_mnemonic("_Beenden");
    g_signal_connect(quit, "activate", G_CALLBACK(gtk_main_quit), NULL);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), quit);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(menubar), item);
    gtk_box_pack_start(GTK_BOX(vbox), menubar, FALSE, FALSE, 0);

    GtkWidget *hbox = gtk_hbox_new(FALSE, 4);
    gtk_box_pack_start(GTK_BOX(vbox), hbox, TRUE, TRUE, 0);

    GtkWidget *controls = gtk_vbox_new(FALSE, 4);
    gtk_box_pack_start(GTK_BOX(hbox), controls, FALSE, FALSE, 4);
    GtkWidget *spin = gtk_spin_button_new_with_range(0.5, 30.0, 0.01);
    gtk_spin_button_set_digits(GTK_SPIN_BUTTON(spin), 2);
    gtk_box_pack_start(GTK_BOX(controls), spin, FALSE, FALSE, 0);
    GtkWidget *entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), "13,95");
    gtk_box_pack_start(GTK_BOX(controls), entry, FALSE, FALSE, 0);

    GtkWidget *area = gtk_drawing_area_new();
    g_signal_connect(area, "expose-event", G_CALLBACK(on_expose), NULL);
    gtk_box_pack_start(GTK_BOX(hbox), area, TRUE, TRUE, 0);

    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
