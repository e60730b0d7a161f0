#pragma once

#include <string>

#include "engine/core/signal.hpp"

namespace tumblo {

/// The Google sign-in plug-in: signs in for a web client id with a nonce bound into the ID token
/// and answers through `google_result` (status, token); status "ok" with a token on success.
class GoogleSignInBridge {
 public:
  virtual ~GoogleSignInBridge() = default;
  /// True when the plug-in offers its answer signal.
  virtual bool has_result_signal() const { return true; }
  /// Starts the system's Google sign-in.
  virtual void sign_in(const std::string& web_client_id, const std::string& nonce) = 0;
  /// Abandons a sign-in that has not answered.
  virtual void cancel_sign_in() = 0;
  /// The answer: status and ID token.
  engine::Signal<std::string, std::string> google_result;
};

/// The Play Games bridge of the store plug-in: asks for a server authorisation code and answers
/// through `play_games_code` (attempt id, code), the code empty when none was obtained.
class PlayGamesBridge {
 public:
  virtual ~PlayGamesBridge() = default;
  /// True when the plug-in offers the code request.
  virtual bool has_code_request() const { return true; }
  /// Asks for a code for this client id, tagged with the attempt id.
  virtual void request_play_games_code(const std::string& client_id,
                                       const std::string& attempt) = 0;
  /// The answer: attempt id and code.
  engine::Signal<std::string, std::string> play_games_code;
};

}  // namespace tumblo
