// QVSplitView: the view kit's split view. It lays its subviews out itself: a minimum and a
// maximum per subview (points, or unit 1: per cent of the space the subviews share), the
// preferred proportions of the stretching subviews and the sizes of the others, kept from the
// frames and reapplied on every resize within the limits. Thin dividers can be painted in a
// colour, pane-splitter dividers with an image. Its first or its last subview can be collapsible:
// a toggle animates it shut and open, handing its space to the last other stretching subview,
// a double click on its divider or a drag to nothing collapses it. It is its own delegate; a
// secondary delegate (not owned) is asked first for every delegate answer. Delayed steps of a
// toggle are cancelled when the split view goes. Main thread.
#pragma once

#include <QtCore/QPointer>

#include <map>
#include <optional>
#include <vector>

#include "app/platform/appkit/button.h"
#include "app/platform/appkit/split_view.h"
#include "app/platform/drawing/color.h"
#include "app/platform/drawing/image.h"

class QVSplitView : public platform::SplitView, public platform::SplitViewDelegate {
  Q_OBJECT
 public:
  static constexpr float kNoMaximum = 3.4028234663852886e38f;

  void initWithFrame(const platform::Rect& frame) override;
  ~QVSplitView() override;

  double dividerThickness() const override;
  void setDividerStyle(int style) override;
  void adjustSubviews() override;
  void drawDividerInRect(const platform::Rect& rect) override;
  void mouseDown(const platform::Event* e) override;

  // Divider look.
  platform::Color color();  // black the first time nothing is stored
  void setColor(const platform::Color& color);
  bool colorIsEnabled() const { return color_is_enabled_; }
  void setColorIsEnabled(bool on);
  bool checkboxIsEnabled() const;
  void setCheckboxIsEnabled(bool on);
  platform::ImageRef image() const { return image_; }
  void setImage(const platform::ImageRef& image) { image_ = image; }
  void setImageWithName(const QString& name);

  // Limits and the values the collapsible subview gets back after each layout pass.
  void setMinValues(double value, int index) { min_values_[index] = float(value); }
  void setMaxValues(double value, int index) { max_values_[index] = float(value); }
  void setMinUnits(double unit, int index) { min_units_[index] = int(unit); }
  void setMaxUnits(double unit, int index) { max_units_[index] = int(unit); }
  void setUpdateMinValues(double value, int index);
  void setUpdateMaxValues(double value, int index);
  double subviewMinimumSize(int index) const;
  double subviewMaximumSize(int index) const;
  const std::map<int, float>& minValues() const { return min_values_; }
  const std::map<int, float>& maxValues() const { return max_values_; }
  const std::map<int, int>& minUnits() const { return min_units_; }
  const std::map<int, int>& maxUnits() const { return max_units_; }
  const std::map<int, float>& updateMinValues() const { return update_min_values_; }
  const std::map<int, float>& updateMaxValues() const { return update_max_values_; }

  // Proportion bookkeeping and the layout pass.
  bool subviewIsResizable(const platform::View* subview) const;
  int resizableSubviews() const;
  void recalculatePreferredProportionsAndSizes();
  bool validatePreferredProportionsAndSizes() const;
  void correctCollapsiblePreferredProportionOrSize();
  void validateAndCalculatePreferredProportionsAndSizes();
  void clearPreferredProportionsAndSizes();
  Q_INVOKABLE void resizeAndAdjustSubviews();
  // nullopt where the design holds nil.
  const std::optional<std::map<int, float>>& resizableSubviewPreferredProportion() const { return proportions_; }
  void setResizableSubviewPreferredProportion(std::optional<std::map<int, float>> p) { proportions_ = std::move(p); }
  const std::optional<std::map<int, float>>& nonresizableSubviewPreferredSize() const { return sizes_; }
  void setNonresizableSubviewPreferredSize(std::optional<std::map<int, float>> s) { sizes_ = std::move(s); }
  const std::optional<std::vector<bool>>& stateForLastPreferredCalculations() const { return last_states_; }

  // The collapsible subview.
  int collapsiblePopupSelection() const { return collapsible_popup_selection_; }
  void setCollapsiblePopupSelection(int selection);
  bool hasCollapsibleSubview() const { return collapsible_popup_selection_ != 0; }
  int collapsibleSubviewIndex() const;
  platform::View* collapsibleSubview() const;
  bool subviewIsCollapsible(const platform::View* subview) const;
  bool subviewIsCollapsed(const platform::View* subview) const;
  bool collapsibleSubviewIsCollapsed() const { return subviewIsCollapsed(collapsibleSubview()); }
  bool hasCollapsibleDivider() const;
  int collapsibleDividerIndex() const;

  // Collapsing (the state changes and the toggle).
  bool dividerCanCollapse() const { return divider_can_collapse_; }
  void setDividerCanCollapse(bool on) { divider_can_collapse_ = on; }
  bool collapsibleSubviewCollapsed() const { return collapsible_subview_collapsed_; }
  void setCollapsibleSubviewCollapsed(bool collapsed);
  Q_INVOKABLE void setCollapsibleSubviewCollapsedHelper(const QVariant& number);
  Q_INVOKABLE void setMinSizeForCollapsibleSubview(const QVariant& number);
  void removeMinSizeForCollapsibleSubview();
  Q_INVOKABLE void restoreAutoresizesSubviews(const QVariant& number);
  Q_INVOKABLE void animationEnded() { is_animating_ = false; }
  float animationDuration() const;
  Q_INVOKABLE void toggleCollapse(QObject* sender);
  bool isAnimating() const { return is_animating_; }
  float uncollapsedSize() const { return uncollapsed_size_; }
  void setUncollapsedSize(float size) { uncollapsed_size_ = size; }
  platform::Button* toggleCollapseButton() const { return toggle_button_.data(); }
  void setToggleCollapseButton(platform::Button* button) { toggle_button_ = button; }

  platform::SplitViewDelegate* secondaryDelegate() const { return secondary_; }
  void setSecondaryDelegate(platform::SplitViewDelegate* d) { secondary_ = d; }  // not owned
  platform::SplitViewDelegate* notificationDelegate() const { return notification_delegate_; }
  void setNotificationDelegate(platform::SplitViewDelegate* d) { notification_delegate_ = d; }  // stored only

  // Its own delegate answers.
  std::optional<double> splitViewConstrainSplitPosition(platform::SplitView* s, double proposed, qint64 d) override;
  std::optional<double> splitViewConstrainMinCoordinate(platform::SplitView* s, double proposed, qint64 d) override;
  std::optional<double> splitViewConstrainMaxCoordinate(platform::SplitView* s, double proposed, qint64 d) override;
  bool splitViewResizeSubviewsWithOldSize(platform::SplitView* s, const platform::Size& old_size) override;
  std::optional<platform::Rect> splitViewAdditionalEffectiveRectOfDividerAtIndex(platform::SplitView* s, qint64 d) override;
  bool splitViewWillResizeSubviews(const platform::Notification& n) override;
  std::optional<bool> splitViewShouldHideDividerAtIndex(platform::SplitView* s, qint64 d) override;
  std::optional<bool> splitViewCanCollapseSubview(platform::SplitView* s, platform::View* v) override;
  std::optional<bool> splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(platform::SplitView* s,
                                                                                  platform::View* v, qint64 d) override;
  bool splitViewDidResizeSubviews(const platform::Notification& n) override;

 private:
  double sharedSpace() const;
  double axisOf(const platform::Size& s) const { return isVertical() ? s.width : s.height; }
  platform::Size targetSize(double axis, double cross) const;
  // Step 4 of the layout pass: limits over `keys` with `shares`, in `free` space; answers the
  // keys no limit took.
  std::vector<int> applyLimits(std::vector<int> keys, const std::map<int, float>& shares, double* free, std::map<int, double>* n) const;

  platform::Color color_;
  bool color_is_enabled_ = false;
  bool checkbox_is_enabled_ = false;
  bool divider_can_collapse_ = false;
  bool collapsible_subview_collapsed_ = false;
  platform::SplitViewDelegate* secondary_ = nullptr;
  platform::SplitViewDelegate* notification_delegate_ = nullptr;
  std::map<int, int> min_units_, max_units_;
  std::map<int, float> min_values_, max_values_, update_min_values_, update_max_values_;
  std::optional<std::map<int, float>> proportions_, sizes_;
  std::optional<std::vector<bool>> last_states_;
  int collapsible_popup_selection_ = 0;
  float uncollapsed_size_ = 0;
  QPointer<platform::Button> toggle_button_;
  bool is_animating_ = false;
  bool is_toggleing_ = false;
  platform::ImageRef image_;
};
