// The real dialog provider: Qt's message box, file, font and input dialogs and its pop-up menu.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QStringList>

#include "platform/dialogs.h"

namespace platform {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// "描述|*.a;*.b|所有文件|*.*" -> "描述 (*.a *.b);;所有文件 (*.*)"
QString QtFilter(const std::string& filter) {
  const QStringList parts = Q(filter).split(QLatin1Char('|'));
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return out.join(QStringLiteral(";;"));
}

class QtProvider : public DialogProvider {
 public:
  Answer RunMessageBox(const MessageBoxRequest& request) override {
    QMessageBox box(QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setText(Q(request.text));
    box.setWindowTitle(request.title ? Q(*request.title) : QCoreApplication::applicationName());
    switch (request.icon) {
      case Icon::Stop: box.setIcon(QMessageBox::Critical); break;
      case Icon::Question: box.setIcon(QMessageBox::Question); break;
      case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
      case Icon::Information: box.setIcon(QMessageBox::Information); break;
      case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    switch (request.buttons) {
      case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
      case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
      case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
    if (request.topMost) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
      case QMessageBox::Ok: return Answer::Ok;
      case QMessageBox::Cancel: return Answer::Cancel;
      case QMessageBox::Yes: return Answer::Yes;
      case QMessageBox::No: return Answer::No;
      default: return request.buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
  }

  bool RunCommonDialog(CommonDialog& dialog) override {
    QWidget* parent = QApplication::activeWindow();
    if (dialog.kind == CommonDialog::Kind::Font) {
      bool ok = false;
      QFont initial;
      if (!dialog.font.family.empty()) initial.setFamilies({Q(dialog.font.family)});
      if (dialog.font.pixelSize > 0) initial.setPixelSize(dialog.font.pixelSize);
      initial.setBold(dialog.font.bold);
      const QFont chosen = QFontDialog::getFont(&ok, initial, parent, Q(dialog.title));
      if (!ok) return false;
      dialog.font.family = chosen.family().toStdString();
      dialog.font.pixelSize = chosen.pixelSize() > 0 ? chosen.pixelSize() : 0;
      dialog.font.bold = chosen.bold();
      return true;
    }
    QFileDialog box(parent, Q(dialog.title), Q(dialog.fileName.empty() ? dialog.initialFolder : dialog.fileName),
                    QtFilter(dialog.filter));
    if (dialog.kind == CommonDialog::Kind::Save) {
      box.setAcceptMode(QFileDialog::AcceptSave);
      box.setFileMode(QFileDialog::AnyFile);
    } else {
      box.setAcceptMode(QFileDialog::AcceptOpen);
      box.setFileMode(QFileDialog::ExistingFile);
    }
    if (!dialog.defaultExtension.empty()) box.setDefaultSuffix(Q(dialog.defaultExtension));
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
    const QString path = box.selectedFiles().constFirst();
    if (path.isEmpty()) return false;
    dialog.fileName = path.toStdString();
    return true;
  }

  std::optional<std::string> RunInputBox(const InputBoxRequest& request) override {
    bool ok = false;
    const QString text = QInputDialog::getText(
        QApplication::activeWindow(), Q(request.title), Q(request.prompt),
        request.password ? QLineEdit::Password : QLineEdit::Normal, Q(request.initialText), &ok);
    if (!ok) return std::nullopt;
    return text.toStdString();
  }

  int RunPopupMenu(QWidget* owner, const Menu& menu) override {
    QMenu popup(owner);
    std::vector<QAction*> actions;  // one per item, in the depth-first count of FlattenMenu
    AddItems(popup, menu.items, actions);
    QAction* chosen = popup.exec(QCursor::pos());
    for (size_t i = 0; i < actions.size(); ++i) {
      if (chosen && actions[i] == chosen) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  static void AddItems(QMenu& menu, const std::vector<MenuItem>& items, std::vector<QAction*>& actions) {
    for (const MenuItem& item : items) {
      if (item.caption == "-") {
        actions.push_back(menu.addSeparator());
      } else if (!item.items.empty()) {
        QMenu* sub = menu.addMenu(Q(item.caption));  // owned by the menu
        actions.push_back(sub->menuAction());
        AddItems(*sub, item.items, actions);
      } else {
        actions.push_back(menu.addAction(Q(item.caption)));
      }
    }
  }
};

}  // namespace

DialogProvider& QtDialogProvider() {
  static QtProvider provider;
  return provider;
}

}  // namespace platform
