#pragma once

#include "configurator/ui/DialogFrame.h"

#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
struct AppContext;

namespace editors {

// The problems of a CSV import, one per line, in a list the user can read at
// leisure without scrolling sideways, select and copy (Copy puts all of them on
// the clipboard).
class CsvErrorsDialog : public DialogFrame {
    Q_OBJECT
public:
    explicit CsvErrorsDialog(AppContext& ctx, QWidget* parent = nullptr);

    // Fills the list: what happened (`summary`), then the problems.
    void setProblems(const QString& summary, const QStringList& problems);
    void retranslate();

    QString summary() const;
    QStringList problems() const { return m_problems; }

private:
    void fitWidthToLines();

    AppContext& m_ctx;
    QStringList m_problems;
    QLabel* summaryLabel;
    QPlainTextEdit* errorsText;
    QPushButton* copyButton;
    QPushButton* closeButton;
};

} // namespace editors
