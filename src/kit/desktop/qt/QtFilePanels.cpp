/*
 * Shows Qt's open and save dialogs without blocking and hands the result to a callback. Both entry
 * points build a dialog with the same helper, set its mode, connect its selection and closing
 * signals, then open it and return. The two signal handlers share one flag, so a choice and the
 * closing that follows it give a single answer.
 */
#include "kit/desktop/qt/QtFilePanels.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QWidget>

namespace kit {
namespace {

// Matches the number QtKitWidget stores as a property; that widget sets it to -1 on detach, so a
// detached one no longer matches its old number.
QWidget* parentWidget(std::optional<int> window)
{
    if (!window)
        return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->property("kitWindowNumber").toInt() == *window)
            return w;
    return nullptr;
}

// Extensions come without a dot: {"png", "jpg"} gives "*.png *.jpg", the space-separated patterns
// Qt reads as one filter.
QString nameFilter(const std::vector<std::string>& extensions)
{
    if (extensions.empty())
        return {};
    QStringList patterns;
    for (const auto& e : extensions)
        patterns << QStringLiteral("*.") + QString::fromStdString(e);
    return patterns.join(QLatin1Char(' '));
}

QFileDialog* makeDialog(std::optional<int> window, const std::string& title,
                        const std::optional<std::filesystem::path>& folder,
                        const std::vector<std::string>& extensions)
{
    auto* dialog = new QFileDialog(parentWidget(window), QString::fromStdString(title));
    // The dialog frees itself once closed, so nobody has to keep or delete the pointer after
    // opening it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    if (folder)
        dialog->setDirectory(QString::fromStdString(folder->string()));
    if (!extensions.empty())
        dialog->setNameFilter(nameFilter(extensions));
    return dialog;
}

} // namespace

void QtFilePanels::runOpen(std::optional<int> window, const OpenPanelOptions& options,
                           std::function<void(std::vector<std::filesystem::path>)> done)
{
    QFileDialog* dialog = makeDialog(window, options.title, options.folder, options.extensions);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Choosing directories wins over multiple selection when both options are set.
    dialog->setFileMode(options.choosesDirectories ? QFileDialog::Directory
                        : options.allowsMultiple   ? QFileDialog::ExistingFiles
                                                   : QFileDialog::ExistingFile);
    // Exactly one answer: the chosen files, or none when the dialog closes unchosen.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::filesSelected, [done, answered](const QStringList& files) {
        std::vector<std::filesystem::path> paths;
        for (const QString& f : files)
            paths.emplace_back(f.toStdString());
        *answered = true;
        done(std::move(paths));
    });
    // This fires after a choice as well as after a cancel, hence the flag; a cancel answers with
    // an empty list.
    QObject::connect(dialog, &QFileDialog::finished, [done, answered](int) {
        if (!*answered)
            done({});
    });
    dialog->open();
}

void QtFilePanels::runSave(std::optional<int> window, const SavePanelOptions& options,
                           std::function<void(std::optional<std::filesystem::path>)> done)
{
    QFileDialog* dialog = makeDialog(window, options.title, options.folder, options.extensions);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(QString::fromStdString(options.suggestedName));
    // Shared because both handlers need it after this function has returned.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, [done, answered](const QString& file) {
        *answered = true;
        done(std::filesystem::path(file.toStdString()));
    });
    QObject::connect(dialog, &QFileDialog::finished, [done, answered](int) {
        if (!*answered)
            done(std::nullopt);
    });
    dialog->open();
}

} // namespace kit
