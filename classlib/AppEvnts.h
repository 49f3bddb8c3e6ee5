#pragma once
// An application-events object: a component that hears the application's
// events (exceptions, idle, hints, activation, messages) next to the
// application's own handlers, so that several parts of a program can each
// follow them without taking the application's handlers from one another.
#include "classlib/Forms.h"

class TApplicationEvents : public TComponent {
  KESTRANE_CLASS(TApplicationEvents, TComponent)
public:
  explicit TApplicationEvents(TComponent* AOwner);
  ~TApplicationEvents() override;

  // Called from a handler: the events objects older than this one do not
  // hear the event that is being handed round.
  void CancelDispatch();

  TExceptionEvent OnException;
  TIdleEvent OnIdle;
  TNotifyEvent OnHint;
  TShowHintEvent OnShowHint;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TMessageEvent OnMessage;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;
};

// Hands an event to every application-events object, the newest first,
// until one cancels the dispatch. Objects freed meanwhile are skipped.
void DispatchApplicationEvents(const std::vector<TApplicationEvents*>& Events,
                               const std::function<void(TApplicationEvents*)>& Call);
