#pragma once
// What the export window says after writing: where the file is, with buttons that open the file
// or its folder in the desktop's own programs.
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class ExportResultRow : public QWidget {
public:
    explicit ExportResultRow(QWidget* parent = nullptr);

    // Shows that `file` was written.
    void Show(const QString& file);
    QString text() const;
    QPushButton* openFileButton() const { return m_openFile; }
    QPushButton* openFolderButton() const { return m_openFolder; }

    // Replaces the desktop's opening of a file or folder (tests answer it); an empty function
    // restores it.
    using Opener = std::function<bool(const QString& path)>;
    static void SetOpenerHook(Opener hook);

private:
    void Open(const QString& path);

    QLabel* m_label = nullptr;
    QPushButton* m_openFile = nullptr;
    QPushButton* m_openFolder = nullptr;
    QString m_file;
};
