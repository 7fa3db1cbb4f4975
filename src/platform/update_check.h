// The update check: HEAD, then GET of "/update/version.txt" on the update server.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include "console/projects.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace vdj {

// The address of the version file below a server's base address ("host", "http://host:port",
// "https://host/base/"); an empty or unusable address (not http or https) gives an empty URL.
QUrl UpdateVersionUrl(const QString& serverBase);

class UpdateCheck : public QObject {
  Q_OBJECT

 public:
  explicit UpdateCheck(QObject* parent = nullptr);

  // Starts the check against `serverBase`; an empty address sends nothing and reports
  // finished(false) at once. Any failure ends the check silently with finished(false).
  void Start(const QString& serverBase, const VersionParts& local);

 signals:
  // The server offers a later version; `versionText` is " V" + its three parts.
  void updateAvailable(const QString& versionText);
  void finished(bool updateFound);

 private:
  void HeadDone();
  void GetDone();
  void Finish(bool found);

  QNetworkAccessManager* net_ = nullptr;
  QNetworkReply* reply_ = nullptr;
  QUrl url_;
  VersionParts local_;
};

// Starts `programDir` + "update" with the argument "/update" when that program exists.
// False when it is missing or cannot be started.
bool StartUpdater(const QString& programDir);

}  // namespace vdj
