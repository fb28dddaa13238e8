#pragma once
// The run-message poll of every motion wait: it serves the operator's pause, resume and stop.
//
// 1: go on (no message, a message of the range that is none of these, or a pause that ended with
// resume); 0: the operation was stopped, the caller leaves its loop and reports failure or end.
int PollRunMessages();
// The second card's twin: always 1.
int PollRunMessagesCard2();
// The poll of the card: PollRunMessages for card 1, the twin for any other.
int PollRunMessagesOf(int card);
