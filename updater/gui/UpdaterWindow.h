#pragma once

// The updater's window: the three status labels and the progress bar of an automatic
// update, or an empty yellow panel when started without parameters. Qt's layouts place
// everything; the window takes the size its contents ask for, never less than its
// classic client area.

#include "updater/BootLink.h"
#include "updater/UpdateOptions.h"
#include "updater/UpdateSequence.h"

#include "configurator/lang/MessageTable.h"

#include <QElapsedTimer>
#include <QWidget>

#include <memory>

class QEventLoop;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class UpdaterWindow final : public QWidget, private updater::SequenceHost {
    Q_OBJECT
public:
    // `link` may be given by tests; by default the real link worker is made.
    explicit UpdaterWindow(const updater::UpdateOptions& options,
                           std::unique_ptr<boot::BootLink> link = nullptr, QWidget* parent = nullptr);
    ~UpdaterWindow() override;

    bool sequenceRunning() const { return m_running; }
    bool sequenceDone() const { return m_done; }
    const updater::UpdateSequence& sequence() const { return *m_sequence; }

    // The texts of the window from `texts` (the configurator's language); English until called.
    void retranslate(const MessageTable& texts);
    // The program's version, shown at the top right as "Ver. " and the version; nothing
    // shows there until it is given.
    void setProgramVersion(const QString& version);

    // paintStatus: sets the labels' texts and colours and paints them at once.
    void paintStatus(updater::InitStatus init, updater::StageStatus firmware, updater::StageStatus project);
    void runUpdate();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    void startUpdateOnce();
    void refreshStatus();
    void buildAutoPanel();
    void buildButtonPanel();
    // Keeps the status and percent columns as wide as their widest text in this language,
    // so that the window does not change its width while the sequence runs.
    void reserveTextWidths();
    // Below the status lines, once the sequence has ended: the reasons and the Close button.
    void showEnd();
    // The one line above the reasons: what became of the update; empty while it runs.
    QString headline() const;
    void centre();
    void showProgress(int percent);

    // SequenceHost
    void showStatus(updater::InitStatus init, updater::StageStatus firmware,
                    updater::StageStatus project) override {
        paintStatus(init, firmware, project);
    }
    void pause(int ms) override;
    void resetProgress() override;
    void waitForOperation(boot::BootLink& link) override;
    void reportDetail(const QString& text) override;
    QString text(int number) const override { return m_texts.text(number); }

    updater::UpdateOptions m_options;
    std::unique_ptr<boot::BootLink> m_link;
    std::unique_ptr<updater::UpdateSequence> m_sequence;

    QWidget* statusPanel = nullptr;
    QWidget* buttonPanel = nullptr;
    MessageTable m_texts;
    QLabel* captionLabels[3] = {};
    QLabel* versionLabel = nullptr;
    QLabel* LInit = nullptr;
    QLabel* LFirm = nullptr;
    QLabel* LProj = nullptr;
    QProgressBar* GPB = nullptr;
    QLabel* percentLabel = nullptr; // percent and time left beside the bar while it runs
    QLabel* headlineLabel = nullptr; // once the sequence has ended: done, or what failed
    QLabel* reasonLabel = nullptr;   // why a stage did not end "OK", readable and copyable
    QPushButton* closeButton = nullptr;
    QElapsedTimer m_operationClock;
    updater::InitStatus m_shownInit = updater::InitStatus::Waiting;
    updater::StageStatus m_shownFirm = updater::StageStatus::Waiting;
    updater::StageStatus m_shownProj = updater::StageStatus::Waiting;
    QTimer* startTimer = nullptr;
    QTimer* refreshTimer = nullptr;
    QEventLoop* m_waitLoop = nullptr;
    QStringList m_details;
    bool m_running = false;
    bool m_done = false;
    bool m_closePending = false;
};
