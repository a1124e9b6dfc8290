/*
 * Sends every message box, input box, common dialog, colour dialog, find dialog and pop-up menu to
 * the provider in use. That is the one installed through SetDialogProvider, or the Qt one when
 * none is. The installed pointer is shared by every call and is not owned; SetDialogProvider hands
 * back the previous one so a test can put it back. PopupMenu turns the index the provider answers
 * into a menu item through FlattenMenu's depth-first order.
 */
#include "platform/dialogs.h"

namespace platform {
namespace {
DialogProvider* installed = nullptr;
}  // namespace

// A nullptr from SetDialogProvider(nullptr) lands here and brings the Qt provider back.
DialogProvider& CurrentDialogProvider() { return installed ? *installed : QtDialogProvider(); }

DialogProvider* SetDialogProvider(DialogProvider* provider) {
  DialogProvider* previous = installed;
  installed = provider;
  return previous;
}

Answer ShowMessageBox(const MessageBoxRequest& request) { return CurrentDialogProvider().RunMessageBox(request); }

bool Ask(Icon icon, Buttons buttons, const std::string& text, const std::string& title) {
  const Answer answer = ShowMessageBox({.text = text, .icon = icon, .buttons = buttons, .title = title});
  // Cancel, No and a closed box all give false.
  return answer == Answer::Yes || answer == Answer::Ok;
}

void Tell(const std::string& text, Icon icon, std::optional<std::string> title) {
  ShowMessageBox({.text = text, .icon = icon, .buttons = Buttons::Ok, .title = std::move(title)});
}

bool ShowCommonDialog(CommonDialog& dialog) { return CurrentDialogProvider().RunCommonDialog(dialog); }

std::optional<std::string> ShowInputBox(const std::string& prompt, const std::string& title,
                                        const std::string& initialText, bool password) {
  return CurrentDialogProvider().RunInputBox(
      InputBoxRequest{.prompt = prompt, .title = title, .initialText = initialText, .password = password});
}

std::optional<std::string> ShowInputBox(const InputBoxRequest& request) {
  return CurrentDialogProvider().RunInputBox(request);
}

std::optional<Rgb> ShowColorDialog(const ColorDialogRequest& request) {
  return CurrentDialogProvider().RunColorDialog(request);
}

void ShowFindDialog(QWidget* owner, const std::function<bool(const FindQuery&)>& findNext) {
  CurrentDialogProvider().RunFindDialog(owner, findNext);
}

namespace {
// Pre-order walk: each item comes before the items of its sub-menu. For items A (with sub-items B
// and C) and D, the result is A/0, B/1, C/1, D/0 at indexes 0 to 3.
void Flatten(const std::vector<MenuItem>& items, int depth, std::vector<std::pair<const MenuItem*, int>>& out) {
  for (const MenuItem& item : items) {
    out.emplace_back(&item, depth);
    Flatten(item.items, depth + 1, out);
  }
}
}  // namespace

std::vector<std::pair<const MenuItem*, int>> FlattenMenu(const Menu& menu) {
  std::vector<std::pair<const MenuItem*, int>> out;
  Flatten(menu.items, 0, out);
  return out;
}

void PopupMenu(Window& window, Menu& menu) {
  const int chosen = CurrentDialogProvider().RunPopupMenu(window.widget(), menu);
  const auto all = FlattenMenu(menu);
  // -1 (nothing chosen) and any index past the flattened count do nothing.
  if (chosen < 0 || chosen >= static_cast<int>(all.size())) return;
  // Copied before it runs: a handler may change the menu.
  const MenuItem& item = *all[static_cast<size_t>(chosen)].first;
  // Separators, sub-menu headers and items with no handler raise nothing.
  if (item.caption == "-" || !item.items.empty() || !item.Clicked) return;
  const std::function<void()> clicked = item.Clicked;
  clicked();
}

}  // namespace platform
