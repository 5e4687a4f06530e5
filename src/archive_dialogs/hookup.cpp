#include "archive_dialogs/hookup.h"

#include <QApplication>

#include "archive_dialogs/import_dialog.h"
#include "archive_dialogs/load_dialog.h"

namespace archive_dialogs {

namespace {

// Beside the program's main window, which stays usable while they wait.
QWidget* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MAINPANEL"))
            return w;
    return nullptr;
}

void showBeside(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

void openLoadDialog(archive::Worker& worker, LoadSetup setup)
{
    // One at a time: the menu brings back the dialog that is open, with
    // the set of the item chosen.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* open = qobject_cast<LoadDialog*>(w); open && open->isVisible()) {
            open->chooseSet(setup.set);
            open->raise();
            open->activateWindow();
            return;
        }
    showBeside(new LoadDialog(worker, std::move(setup), mainWindow()));
}

void openImportDialog(archive::Worker& worker, ImportSetup setup)
{
    showBeside(new ImportDialog(worker, std::move(setup), mainWindow()));
}

} // namespace archive_dialogs
