// QVTableView: the application's view-based table. A view delegate may supply the row height
// (never below 1) and hears when it is set; an event delegate hears the four clicks after the
// table has handled them (selection first). The table never becomes first responder, so a
// click into it leaves a text field being edited with its focus. Delegates are not owned
// (QPointer-held when they are QObjects is the owner's business: they must clear themselves).
// Main thread only.
#pragma once

#include "app/platform/appkit/table_view.h"

class QVTableView;

// Every operation optional.
class QVTableViewDelegate {
 public:
  virtual ~QVTableViewDelegate() = default;
  virtual std::optional<double> rowHeightForTableView(QVTableView*) { return std::nullopt; }
  // Answers false when not implemented.
  virtual bool tableViewSetRowHeight(QVTableView*, double height) {
    (void)height;
    return false;
  }
};

class QVTableViewEventDelegate {
 public:
  virtual ~QVTableViewEventDelegate() = default;
  virtual void tableViewMouseDown(QVTableView*, const platform::Event*) {}
  virtual void tableViewMouseUp(QVTableView*, const platform::Event*) {}
  virtual void tableViewRightMouseDown(QVTableView*, const platform::Event*) {}
  virtual void tableViewRightMouseUp(QVTableView*, const platform::Event*) {}
};

class QVTableView : public platform::TableView {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  bool becomeFirstResponder() override { return false; }

  double rowHeight() const override;
  void setRowHeight(double height) override;

  QVTableViewDelegate* viewDelegate() const { return view_delegate_; }
  void setViewDelegate(QVTableViewDelegate* d) { view_delegate_ = d; }
  QVTableViewEventDelegate* eventDelegate() const { return event_delegate_; }
  void setEventDelegate(QVTableViewEventDelegate* d) { event_delegate_ = d; }

  void mouseDown(const platform::Event* e) override;
  void mouseUp(const platform::Event* e) override;
  void rightMouseDown(const platform::Event* e) override;
  void rightMouseUp(const platform::Event* e) override;

 private:
  QVTableViewDelegate* view_delegate_ = nullptr;
  QVTableViewEventDelegate* event_delegate_ = nullptr;
};
