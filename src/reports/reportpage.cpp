/*
 * Answers the report window's questions about the shown page by running JavaScript in it through
 * Run, which blocks in a local event loop until the page replies or is destroyed. Html and
 * CopyWithSources both put the kSerialize function in front of their scripts, so a copy comes out
 * in the same doctype-then-markup form as the live document. Results come back as QVariant and are
 * turned into strings or string lists; a page that never answers gives an empty value.
 */
#include "reports/reportpage.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <memory>

namespace kelpo {
namespace {

// document.doctype written back as markup, then the root element.
const char* const kSerialize = R"(
function kelpoSerialize(doc) {
  var d = doc.doctype, text = '';
  if (d) {
    text = '<!DOCTYPE ' + d.name;
    if (d.publicId) text += ' PUBLIC "' + d.publicId + '"';
    else if (d.systemId) text += ' SYSTEM';
    if (d.systemId) text += ' "' + d.systemId + '"';
    text += '>\n';
  }
  return text + (doc.documentElement ? doc.documentElement.outerHTML : '');
}
)";

}  // namespace

QVariant TReportPage::Run(const QString& script) const {
  // Shared with the callback, which may come after this call has given up waiting.
  struct Answer {
    QVariant value;
    bool arrived = false;
    QEventLoop* loop = nullptr;
  };
  // Held by a shared pointer because the callback may run after this call has returned; the loop
  // pointer is cleared before returning so that a late answer touches no loop that is gone.
  auto answer = std::make_shared<Answer>();
  QEventLoop loop;
  answer->loop = &loop;
  // A page destroyed meanwhile ends the wait with an empty result.
  QObject::connect(page_, &QObject::destroyed, &loop, &QEventLoop::quit);
  page_->runJavaScript(script, [answer](const QVariant& value) {
    answer->value = value;
    answer->arrived = true;
    if (answer->loop) answer->loop->quit();
  });
  // The wait is skipped when the answer is already in; ExcludeUserInputEvents keeps clicks and
  // keys from reaching the window while the script runs.
  if (!answer->arrived) loop.exec(QEventLoop::ExcludeUserInputEvents);
  answer->loop = nullptr;
  return answer->value;
}

QString TReportPage::Html() const {
  return Run(QLatin1String(kSerialize) + QStringLiteral("kelpoSerialize(document);")).toString();
}

QStringList TReportPage::ImageSources() const {
  return Run(QStringLiteral("Array.prototype.map.call(document.images, function (i) { return i.src; });"))
      .toStringList();
}

TReportPage::Copy TReportPage::CopyWithSources(const QStringList& names) const {
  // The names become a JSON array literal placed into the script at %1, so quotes or backslashes
  // in a name cannot break the script.
  const QString namesJson = QString::fromUtf8(QJsonDocument::fromVariant(names).toJson(QJsonDocument::Compact));
  const QString script = QLatin1String(kSerialize) + QStringLiteral(R"(
(function (names) {
  var copy = document.cloneNode(true);
  var images = copy.images;
  for (var i = 0; i < images.length && i < names.length; ++i)
    if (names[i]) images[i].setAttribute('src', names[i]);
  return [kelpoSerialize(copy), copy.body ? copy.body.innerHTML : ''];
})(%1);)").arg(namesJson);
  // value() gives empty strings where fewer than two parts came back, as when the page vanished
  // and Run returned nothing.
  const QStringList parts = Run(script).toStringList();
  return Copy{parts.value(0), parts.value(1)};
}

// Style sheets whose rules cannot be read throw and are skipped; of the unnamed @page rules that
// set any margin, the last one read wins.
QStringList TReportPage::PageMargins() const {
  return Run(QStringLiteral(R"(
(function () {
  var found = [];
  for (var s = 0; s < document.styleSheets.length; ++s) {
    var rules;
    try { rules = document.styleSheets[s].cssRules; } catch (e) { continue; }
    for (var r = 0; r < rules.length; ++r) {
      if (rules[r].type !== CSSRule.PAGE_RULE || rules[r].selectorText) continue;
      var style = rules[r].style;
      var sides = ['top', 'right', 'bottom', 'left'].map(function (side) {
        return style.getPropertyValue('margin-' + side);
      });
      if (sides.join('') !== '') found = sides;
    }
  }
  return found;
})();)"))
      .toStringList();
}

bool TReportPage::DesignMode() const {
  return Run(QStringLiteral("document.designMode;")).toString() == QLatin1String("on");
}

void TReportPage::SetDesignMode(bool on) const {
  Run(on ? QStringLiteral("document.designMode = 'on';") : QStringLiteral("document.designMode = 'off';"));
}

}  // namespace kelpo
