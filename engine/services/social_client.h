#pragma once
// The social-network client as the game sees it: started once, nothing read back.

namespace engine {

class SocialClient {
 public:
  virtual ~SocialClient() = default;
  // Starts the client with no callbacks and no application identity of the game's own.
  virtual void Initialize() = 0;
};

}  // namespace engine
