/*
 * Shows and hides the question's panel; Leave hides it first, then clicks Home.
 */
#include "ui/leave_question.hpp"

namespace ludo {

void LeaveQuestion::Ask() {
    if (panel) panel->SetActive(true);
}

void LeaveQuestion::OnClickLeave() {
    if (panel) panel->SetActive(false);
    if (homeButton) homeButton->Click();
}

void LeaveQuestion::OnClickStay() {
    if (panel) panel->SetActive(false);
}

}  // namespace ludo
