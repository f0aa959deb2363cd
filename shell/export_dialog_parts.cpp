/*
 * Builds a file row whose Browse button opens a modal save dialog and writes the chosen name back
 * into the line edit, and the Export and Cancel buttons. AddExportButtons makes a new QVBoxLayout
 * the dialog's layout, holding the form and the buttons.
 */
#include "export_dialog_parts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QHBoxLayout* MakeSaveFileRow(QDialog* dialog, QLineEdit* edit, const QString& button_name,
                             std::function<TSaveDialogSetup()> setup) {
  auto* browse = new QPushButton(QDialog::tr("Browse..."), dialog);
  browse->setObjectName(button_name);
  // setup() runs at each press, not once, so the title, filter and suffix follow the dialog's
  // state at that moment; the connection is tied to the dialog, which owns the lambda.
  QObject::connect(browse, &QPushButton::clicked, dialog, [dialog, edit, setup = std::move(setup)] {
    const TSaveDialogSetup wanted = setup();
    // The save dialog starts from whatever the edit holds.
    QFileDialog ask(dialog, wanted.Title, edit->text(), wanted.Filter);
    ask.setObjectName(wanted.ObjectName);
    ask.setAcceptMode(QFileDialog::AcceptSave);
    ask.setDefaultSuffix(wanted.DefaultSuffix);
    // Cancelling, or accepting with no file selected, leaves the edit as it was.
    if (ask.exec() == QDialog::Accepted && !ask.selectedFiles().isEmpty()) edit->setText(ask.selectedFiles().constFirst());
  });
  auto* row = new QHBoxLayout;
  // Stretch 1 gives the edit all the extra width.
  row->addWidget(edit, 1);
  row->addWidget(browse);
  return row;
}

QDialogButtonBox* AddExportButtons(QDialog* dialog, QFormLayout* form) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  // Only the text changes; the button keeps its accept role.
  buttons->button(QDialogButtonBox::Ok)->setText(QDialog::tr("Export"));
  auto* layout = new QVBoxLayout(dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}
