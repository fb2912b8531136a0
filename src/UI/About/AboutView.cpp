/*
 * Lays out the About column from fixed texts and the model's version line, which the label keeps
 * following. Clicks on the website and the feedback address go to hooks that are looked up at the
 * click, so they can be set after construction; an unset hook makes the click do nothing.
 */
#include "UI/About/AboutView.h"

#include "UI/SystemFont.h"
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QFont scaledFont(const QFont& base, double factor, bool semibold = false) {
    QFont f = base;
    f = SystemFont::sized(f, SystemFont::points(base) * factor);
    if (semibold) f.setWeight(QFont::DemiBold);
    return f;
}

} // namespace

AboutView::AboutView(AboutModel& model, Texts texts, QPixmap icon, QWidget* parent) : QWidget(parent) {
    setFixedWidth(340);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignHCenter);

    auto* iconLabel = new QLabel;
    // The proportions are kept, so a 200 × 100 icon becomes 96 × 48, while the label still takes
    // the full square.
    iconLabel->setPixmap(icon.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    iconLabel->setFixedSize(96, 96);
    column->addWidget(iconLabel, 0, Qt::AlignHCenter);

    auto* name = new QLabel("Tavrelin");
    name->setFont(scaledFont(font(), 1.6, true));
    column->addWidget(name, 0, Qt::AlignHCenter);

    version_ = new QLabel(QString::fromStdString(model.versionLine.get()));
    version_->setForegroundRole(QPalette::PlaceholderText);
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(version_, 0, Qt::AlignHCenter);
    // The token is a member, so it is destroyed before the QWidget base deletes the label this
    // callback writes to.
    versionToken_ = model.versionLine.observe(
        [label = version_](const std::string& line) { label->setText(QString::fromStdString(line)); });

    column->addSpacing(6);
    // Only the host is shown; the full URL stays the link's target. The URL needs its scheme, as
    // QUrl finds no host without one.
    const QString host = QUrl(texts.websiteURL).host();
    // The label reads this as rich text, hence the escaping. One arg() call fills both places, so
    // a percent escape such as %20 in the URL is not taken for a place marker.
    website_ = new QLabel(
        QString("<a href=\"%1\">%2</a>").arg(texts.websiteURL.toHtmlEscaped(), host.toHtmlEscaped()));
    website_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(website_, &QLabel::linkActivated, this, [this](const QString& url) {
        if (onOpenURL) onOpenURL(url);
    });
    column->addWidget(website_, 0, Qt::AlignHCenter);

    auto* copyright = new QLabel(texts.copyright);
    copyright->setFont(scaledFont(font(), 0.85));
    copyright->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(copyright, 0, Qt::AlignHCenter);

    auto* feedbackRow = new QHBoxLayout;
    // The gap before the address is the trailing space in the lead text.
    feedbackRow->setSpacing(0);
    auto* lead = new QLabel("Feedback and ideas: ");
    lead->setFont(scaledFont(font(), 0.85));
    lead->setForegroundRole(QPalette::PlaceholderText);
    feedback_ = new QPushButton(texts.feedbackAddress);
    feedback_->setFlat(true);
    feedback_->setCursor(Qt::PointingHandCursor);
    feedback_->setFont(scaledFont(font(), 0.85));
    feedback_->setStyleSheet("QPushButton { color: palette(link); border: none; padding: 0; }");
    connect(feedback_, &QPushButton::clicked, this, [this] {
        if (onFeedback) onFeedback();
    });
    feedbackRow->addStretch();
    feedbackRow->addWidget(lead);
    feedbackRow->addWidget(feedback_);
    feedbackRow->addStretch();
    column->addLayout(feedbackRow);
}
