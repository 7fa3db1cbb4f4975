// The "Channel Overview" page: a read-only rich-text list of what is patched on each DMX channel.
#pragma once

#include <QWidget>

#include "model/show.h"

class QTextEdit;

namespace vdj {

class TChannelOverviewPage : public QWidget {
  Q_OBJECT

 public:
  explicit TChannelOverviewPage(Show& show, QWidget* parent = nullptr);

  QTextEdit* RichEdit1;

 public slots:
  // RebuildChannelOverview: call after every patch change; the page also rebuilds when it is shown.
  void Rebuild();

 signals:
  // StatusFlags[2] was written (the console shows the address-conflict status from it).
  void rebuilt(bool conflict);

 protected:
  void showEvent(QShowEvent* e) override;  // TabCanaloverviewShow
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Show& show_;
};

}  // namespace vdj
