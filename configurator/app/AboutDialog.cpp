/*
 * Shows the program's facts in an About box: logo, product codes, version, workspace folder and
 * web address. Construction creates and arranges the widgets, then retranslate puts the captions
 * into the current language. prepareToShow reads the workspace folder from the shared state, so a
 * folder changed since construction is shown correctly the next time it runs. The logo and the
 * address act as links: eventFilter catches the click and openHomePage passes the address to
 * openUrl, which can be exchanged from outside.
 */
#include "configurator/app/AboutDialog.h"

#include "configurator/lang/MessageIds.h"
#include "configurator/project/Product.h"
#include "configurator/state/AppContext.h"
#include "configurator/state/VersionCheck.h"
#include "configurator/ui/DialogLook.h"

#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// The background stays transparent outside the rounded square, so the corners take the colour of
// whatever lies beneath. Sizes scale with the argument; at 72, the square's corners are rounded by
// 12.96.
QPixmap drawLogo(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(38, 84, 124));
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);

    // Two arrows, one each way: what the converter does between its two lines.
    p.setBrush(QColor(248, 247, 237));
    // Draws one arrow centred on height y, between 18% and 82% of the width. At s = 72 that is
    // 12.96 to 59.04, of which the tip takes 11.52 and the shaft the remaining 34.56.
    auto arrow = [&](qreal y, bool right) {
        const qreal x0 = s * 0.18, x1 = s * 0.82, h = s * 0.07, head = s * 0.16;
        QPainterPath path;
        if (right) {
            path.addRect(QRectF(x0, y - h / 2, x1 - x0 - head, h));
            QPolygonF tip({QPointF(x1 - head, y - h * 1.7), QPointF(x1, y), QPointF(x1 - head, y + h * 1.7)});
            path.addPolygon(tip);
        } else {
            path.addRect(QRectF(x0 + head, y - h / 2, x1 - x0 - head, h));
            QPolygonF tip({QPointF(x0 + head, y - h * 1.7), QPointF(x0, y), QPointF(x0 + head, y + h * 1.7)});
            path.addPolygon(tip);
        }
        // The fill rule must be set before simplified(), which uses it to work out the single
        // outline made of shaft and tip.
        path.setFillRule(Qt::WindingFill);
        p.drawPath(path.simplified());
    };
    arrow(s * 0.36, true);
    arrow(s * 0.64, false);
    return pixmap;
}

// Only a reference to ctx is stored, so the context has to live longer than the dialog. Texts set
// here in English are starting values that retranslate overwrites at the end.
AboutDialog::AboutDialog(AppContext& ctx, QWidget* parent) : DialogFrame("aboutDialog", parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("About..."));
    look::applyBackground(this);
    // The default goes to the desktop's browser; assign another function after construction to
    // redirect it.
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Image2 = label("Image2", QString());
    Image2->setPixmap(drawLogo(72));
    Image2->setCursor(Qt::PointingHandCursor);
    // Matches the pixmap's 72 pixels, and keeps the layout from stretching the area that reacts to
    // a click.
    Image2->setFixedSize(72, 72);

    titleLabel = label("titleLabel", QStringLiteral("Software Lumaro "));
    QFont bold = titleLabel->font();
    bold.setBold(true);
    titleLabel->setFont(bold);
    descriptionLabel = label("descriptionLabel", m_ctx.state.productDescription);
    softwareCodeCaption = label("softwareCodeCaption", QStringLiteral("Software Code : "));
    softwareCodeLabel = label("softwareCodeLabel", QLatin1String(project::kProductCode));
    versionCaption = label("versionCaption", QStringLiteral("Version :"));
    versionLabel = label("versionLabel", programVersion());
    documentCodeCaption = label("documentCodeCaption", QStringLiteral("Document Code :"));
    documentCodeLabel = label("documentCodeLabel", QStringLiteral("MN94863"));
    homePageLink = label("homePageLink", QStringLiteral(LUMARO_WEB_HOST));
    QFont link = homePageLink->font();
    link.setUnderline(true);
    homePageLink->setFont(link);
    QPalette blue = homePageLink->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    homePageLink->setPalette(blue);
    homePageLink->setCursor(Qt::PointingHandCursor);

    workspaceCaption = label("workspaceCaption", QStringLiteral("Workspace :"));
    workspaceFolderLabel = label("workspaceFolderLabel", QString());
    // The path's length must not decide the width of the box. Ignored drops the label's size hint,
    // and the stretch of 1 in the folder row gives it the room left beside the caption.
    workspaceFolderLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setMinimumWidth(80);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(8);
    facts->setVerticalSpacing(1);
    facts->addWidget(softwareCodeCaption, 0, 0);
    facts->addWidget(softwareCodeLabel, 0, 1);
    facts->addWidget(versionCaption, 1, 0);
    facts->addWidget(versionLabel, 1, 1);
    facts->addWidget(documentCodeCaption, 2, 0);
    facts->addWidget(documentCodeLabel, 2, 1);
    // The stretch goes to an empty third column, so extra width does not open a gap between
    // captions and values.
    facts->setColumnStretch(2, 1);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(titleLabel);
    texts->addWidget(descriptionLabel);
    texts->addSpacing(4);
    texts->addLayout(facts);
    texts->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(homePageLink, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    bottom->addWidget(okButton);

    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(Image2, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto* folder = new QHBoxLayout;
    folder->setSpacing(8);
    folder->addWidget(workspaceCaption);
    folder->addWidget(workspaceFolderLabel, 1);

    // No title or button band: the logo and the facts fill the box.
    QVBoxLayout* layout = frameLayout();
    layout->setContentsMargins(12, 10, 12, 8);
    layout->setSpacing(-1);
    layout->addLayout(top, 1);
    layout->addLayout(folder);
    layout->addSpacing(4);
    layout->addLayout(bottom);

    // Labels report no clicks of their own; without these two filters the hand cursor would
    // promise a link that does nothing.
    Image2->installEventFilter(this);
    homePageLink->installEventFilter(this);
    setDesignSize({406, 148});
    // Must follow the creation of all widgets it writes to, since it does not check the pointers.
    retranslate();
}

// Can be called again whenever the language changes. The codes, the version, the web address and
// the folder path are not touched.
void AboutDialog::retranslate() {
    setWindowTitle(m_ctx.msg(MessageId::AboutCaption));
    titleLabel->setText(m_ctx.msg(MessageId::AboutSoftware));
    descriptionLabel->setText(m_ctx.msg(MessageId::MainSubtitle));
    softwareCodeCaption->setText(m_ctx.msg(MessageId::AboutSoftwareCode));
    versionCaption->setText(m_ctx.msg(MessageId::AboutVersion));
    documentCodeCaption->setText(m_ctx.msg(MessageId::AboutDocumentCode));
    workspaceCaption->setText(m_ctx.msg(MessageId::AboutWorkspace));
    okButton->setText(m_ctx.msg(MessageId::AboutOk));
}

// Needs the label's final width, because the text is measured against it with the label's own
// font. Focus goes to the OK button, so the keyboard can close the box at once.
void AboutDialog::prepareToShow() {
    // A long path loses its middle, never its ends; the whole path is in the tooltip.
    const QString dir = QDir::toNativeSeparators(m_ctx.state.workspaceDir);
    workspaceFolderLabel->setToolTip(dir);
    workspaceFolderLabel->setText(
        workspaceFolderLabel->fontMetrics().elidedText(dir, Qt::ElideMiddle, workspaceFolderLabel->width()));
    okButton->setFocus();
}

// Acts on release of the left button only; a right click on the logo or the address goes to the
// base class like any other event.
bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Image2 || watched == homePageLink) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openHomePage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Calling an empty std::function would throw, hence the test.
void AboutDialog::openHomePage() {
    if (openUrl)
        openUrl(QUrl(homePageUrl()));
}
