// Update check over Qt Network; no request leaves the machine until a server is set.
#include "platform/update_check.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>

namespace vdj {
namespace {

// The version file is a few bytes; a larger reply is not a version file.
constexpr qint64 kMaxReply = 256;
// Applies to the HEAD and to the GET separately.
constexpr int kTimeoutMs = 5000;

}  // namespace

QUrl UpdateVersionUrl(const QString& serverBase) {
  QString base = serverBase.trimmed();
  if (base.isEmpty()) return {};
  // Without a scheme prefix, a bare "host:port" would parse with "host" as the scheme.
  if (!base.contains(QLatin1String("://"))) base.prepend(QLatin1String("http://"));
  QUrl url(base, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    return {};
  QString path = url.path();
  while (path.endsWith(QLatin1Char('/'))) path.chop(1);
  url.setPath(path + QLatin1String("/update/version.txt"));
  // Any query or fragment in the base address is dropped.
  url.setQuery(QString());
  url.setFragment(QString());
  return url;
}

UpdateCheck::UpdateCheck(QObject* parent) : QObject(parent) {}

void UpdateCheck::Start(const QString& serverBase, const VersionParts& local) {
  local_ = local;
  url_ = UpdateVersionUrl(serverBase);
  if (url_.isEmpty()) {
    Finish(false);
    return;
  }
  // The manager is created on the first check and reused afterwards.
  if (!net_) net_ = new QNetworkAccessManager(this);
  QNetworkRequest request(url_);
  request.setTransferTimeout(kTimeoutMs);
  // A GET is sent only after the HEAD succeeds.
  reply_ = net_->head(request);
  connect(reply_, &QNetworkReply::finished, this, &UpdateCheck::HeadDone);
}

void UpdateCheck::HeadDone() {
  // reply_ is cleared first. The reply is deleted later, not here, because this runs from its own
  // finished signal.
  QNetworkReply* head = reply_;
  reply_ = nullptr;
  head->deleteLater();
  if (head->error() != QNetworkReply::NoError) {
    Finish(false);
    return;
  }
  QNetworkRequest request(url_);
  request.setTransferTimeout(kTimeoutMs);
  reply_ = net_->get(request);
  // A body over kMaxReply bytes aborts the reply. finished then arrives with an error, and GetDone
  // reports false. The reply is the connection context, so the lambda dies with it.
  connect(reply_, &QNetworkReply::downloadProgress, reply_, [reply = reply_](qint64 received, qint64) {
    if (received > kMaxReply) reply->abort();
  });
  connect(reply_, &QNetworkReply::finished, this, &UpdateCheck::GetDone);
}

void UpdateCheck::GetDone() {
  QNetworkReply* get = reply_;
  reply_ = nullptr;
  get->deleteLater();
  if (get->error() != QNetworkReply::NoError) {
    Finish(false);
    return;
  }
  const QByteArray text = get->read(kMaxReply);
  const VersionParts remote = ParseVersionText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
  // Unless IsNewerVersion says the remote version is later, the check ends quietly with false.
  if (!IsNewerVersion(local_, remote)) {
    Finish(false);
    return;
  }
  // updateAvailable always comes before finished(true).
  emit updateAvailable(QString::fromStdString(RemoteVersionText(remote)));
  Finish(true);
}

void UpdateCheck::Finish(bool found) { emit finished(found); }

bool StartUpdater(const QString& programDir) {
  QString dir = programDir;
  // Example: "/opt/vdj" becomes "/opt/vdj/", so the updater is "/opt/vdj/update". An empty dir
  // leaves a relative "update".
  if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  const QString updater = dir + QStringLiteral("update");
  const QFileInfo info(updater);
  if (!info.isFile() || !info.isExecutable()) return false;
  return QProcess::startDetached(updater, {QStringLiteral("/update")}, dir);
}

}  // namespace vdj
