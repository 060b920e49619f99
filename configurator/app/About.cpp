/*
 * Builds the About box and keeps its texts current. The constructor creates the labels, lays them
 * out and ends with Set_Lang, which replaces the captions with those of the chosen language;
 * FormShow later fills in the workspace folder, shortened to the width at hand. Clicks on the logo
 * and on the web address both arrive in eventFilter, which calls Label4Click, and that hands the
 * home page to the replaceable openUrl. The logo is painted by drawLogo, not loaded.
 */
#include "configurator/app/About.h"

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

// All measures are fractions of size, so the emblem keeps its proportions: at 72 the corner radius
// is 12.96 and the arrows lie at heights 25.92 and 46.08.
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
    // y is the arrow's middle line. At s = 72 the right arrow's shaft runs from 12.96 to 47.52 and
    // its tip from there to 59.04, reaching about 8.57 above and below y; the left arrow mirrors
    // it.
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
        // Shaft and tip meet along one edge; simplified() joins them into one outline and goes by
        // the fill rule, which therefore has to be set first.
        path.setFillRule(Qt::WindingFill);
        p.drawPath(path.simplified());
    };
    arrow(s * 0.36, true);
    arrow(s * 0.64, false);
    return pixmap;
}

// ctx is kept by reference and must outlive the dialog. The labels are children of the dialog,
// which deletes them.
TFAbout::TFAbout(AppContext& ctx, QWidget* parent) : DialogFrame("FAbout", parent), m_ctx(ctx) {
    setWindowTitle(QStringLiteral("About..."));
    look::applyBackground(this);
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Image2 = label("Image2", QString());
    // Drawn at the label's fixed size, 72 by 72, so the picture is neither cut nor padded.
    Image2->setPixmap(drawLogo(72));
    Image2->setCursor(Qt::PointingHandCursor);
    Image2->setFixedSize(72, 72);

    Label1 = label("Label1", QStringLiteral("Software Lumaro "));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label2 = label("Label2", m_ctx.state.SW_Desc);
    Label6 = label("Label6", QStringLiteral("Software Code : "));
    Label9 = label("Label9", QLatin1String(project::kProductCode));
    Label3 = label("Label3", QStringLiteral("Version :"));
    Label10 = label("Label10", Program_Version());
    Label8 = label("Label8", QStringLiteral("Document Code :"));
    Label12 = label("Label12", QStringLiteral("MN94863"));
    Label4 = label("Label4", QStringLiteral(LUMARO_WEB_HOST));
    QFont link = Label4->font();
    link.setUnderline(true);
    Label4->setFont(link);
    QPalette blue = Label4->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label4->setPalette(blue);
    Label4->setCursor(Qt::PointingHandCursor);

    L_Workspace = label("L_Workspace", QStringLiteral("Workspace :"));
    L_Workspace_Dir = label("L_Workspace_Dir", QString());
    // With Ignored the label's own text width does not count, so a long path cannot widen the box;
    // FormShow fits the text to the width the layout gives.
    L_Workspace_Dir->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    LbButton1 = new QPushButton(QStringLiteral("OK"), this);
    LbButton1->setObjectName(QStringLiteral("LbButton1"));
    LbButton1->setMinimumWidth(80);
    connect(LbButton1, &QPushButton::clicked, this, &QDialog::accept);

    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(8);
    facts->setVerticalSpacing(1);
    facts->addWidget(Label6, 0, 0);
    facts->addWidget(Label9, 0, 1);
    facts->addWidget(Label3, 1, 0);
    facts->addWidget(Label10, 1, 1);
    facts->addWidget(Label8, 2, 0);
    facts->addWidget(Label12, 2, 1);
    // Column 2 holds no widget: it takes the spare width and keeps the captions and their values
    // side by side on the left.
    facts->setColumnStretch(2, 1);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(Label1);
    texts->addWidget(Label2);
    texts->addSpacing(4);
    texts->addLayout(facts);
    texts->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label4, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    bottom->addWidget(LbButton1);

    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(Image2, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto* folder = new QHBoxLayout;
    folder->setSpacing(8);
    folder->addWidget(L_Workspace);
    folder->addWidget(L_Workspace_Dir, 1);

    // No title or button band: the logo and the facts fill the box.
    QVBoxLayout* layout = frameLayout();
    layout->setContentsMargins(12, 10, 12, 8);
    layout->setSpacing(-1);
    layout->addLayout(top, 1);
    layout->addLayout(folder);
    layout->addSpacing(4);
    layout->addLayout(bottom);

    // A QLabel has no clicked signal, so both labels send their events through eventFilter.
    Image2->installEventFilter(this);
    Label4->installEventFilter(this);
    setDesignSize({406, 148});
    // Comes last because it writes to labels that must exist by then. It also replaces the SW_Desc
    // text given to Label2 above.
    Set_Lang();
}

// The values in Label9, Label10, Label12 and Label4 are left out on purpose of language: they keep
// what the constructor gave them.
void TFAbout::Set_Lang() {
    setWindowTitle(m_ctx.msg(MessageId::AboutCaption));
    Label1->setText(m_ctx.msg(MessageId::AboutSoftware));
    Label2->setText(m_ctx.msg(MessageId::MainSubtitle));
    Label6->setText(m_ctx.msg(MessageId::AboutSoftwareCode));
    Label3->setText(m_ctx.msg(MessageId::AboutVersion));
    Label8->setText(m_ctx.msg(MessageId::AboutDocumentCode));
    L_Workspace->setText(m_ctx.msg(MessageId::AboutWorkspace));
    LbButton1->setText(m_ctx.msg(MessageId::AboutOk));
}

// The path is cut to the label's width at the moment of the call and is not cut anew here when the
// box is resized later.
void TFAbout::FormShow() {
    // A long path loses its middle, never its ends; the whole path is in the tooltip.
    const QString dir = QDir::toNativeSeparators(m_ctx.state.Dir_Program);
    L_Workspace_Dir->setToolTip(dir);
    L_Workspace_Dir->setText(
        L_Workspace_Dir->fontMetrics().elidedText(dir, Qt::ElideMiddle, L_Workspace_Dir->width()));
    LbButton1->setFocus();
}

// The event type is tested before the cast, as only a mouse event may be read as a QMouseEvent.
// Returning true ends the handling of the click; other events go on to the base class.
bool TFAbout::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Image2 || watched == Label4) && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label4Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// An empty std::function throws when called, so clearing openUrl simply turns the click into
// nothing.
void TFAbout::Label4Click() {
    if (openUrl)
        openUrl(QUrl(Home_Page_Url()));
}
