/*
 * Answers a page's script dialogs without a nested main loop. The signal handler builds a GTK
 * dialog, returns at once, and the page's script stays suspended until the response handler has
 * stored the answer and closed the WebKit dialog. A heap-allocated OpenDialog carries the state
 * from the first handler to the second, which frees it.
 */
#include "script_dialogs.hpp"

namespace tessaly::host {
namespace {

struct OpenDialog {
  WebKitScriptDialog* script;  // referenced while the GTK dialog is up
  GtkEntry* entry;             // prompt only
};

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* open = static_cast<OpenDialog*>(data);
  // Cancel, Escape and the window's close button all arrive as something other than OK, so they
  // count as a refusal. An alert ignores the value.
  const bool ok = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(open->script)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(open->script, ok);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // Leaving the text unset makes prompt() return null: the author cancelled.
      if (ok) webkit_script_dialog_prompt_set_text(open->script, gtk_entry_get_text(open->entry));
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      break;
  }
  webkit_script_dialog_close(open->script);  // the page's script resumes here
  webkit_script_dialog_unref(open->script);
  delete open;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

gboolean on_script_dialog(WebKitWebView* /*view*/, WebKitScriptDialog* script, gpointer data) {
  auto* window = static_cast<GtkWindow*>(data);
  const auto type = webkit_script_dialog_get_dialog_type(script);
  const bool alert = type == WEBKIT_SCRIPT_DIALOG_ALERT;
  // The page's text goes through "%s", so a percent sign in it is not read as a format directive.
  GtkWidget* dialog = gtk_message_dialog_new(
      window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      alert ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
      webkit_script_dialog_get_message(script));
  gtk_window_set_title(GTK_WINDOW(dialog), "Tessaly");
  if (!alert) gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  // The extra reference lets the dialog outlive this handler. Without it WebKit would end the
  // dialog on return, before the user has answered.
  auto* open = new OpenDialog{webkit_script_dialog_ref(script), nullptr};
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    open->entry = GTK_ENTRY(gtk_entry_new());
    gtk_entry_set_text(open->entry, webkit_script_dialog_prompt_get_default_text(script));
    // Enter in the entry then triggers the default response, OK.
    gtk_entry_set_activates_default(open->entry, TRUE);
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    gtk_container_add(GTK_CONTAINER(area), GTK_WIDGET(open->entry));
  }
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), open);
  gtk_widget_show_all(dialog);
  if (open->entry) gtk_widget_grab_focus(GTK_WIDGET(open->entry));
  return TRUE;  // handled: WebKit draws nothing in the page
}

}  // namespace

void use_gtk_script_dialogs(WebKitWebView* view, GtkWindow* window) {
  // The connection holds a bare pointer to the window, so the window must outlive it.
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), window);
}

}  // namespace tessaly::host
