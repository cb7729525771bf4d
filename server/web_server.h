// Serving: the tutor's web files under /app/, the learner's way in, the page's
// JSON API, and the teacher's pages, over HTTP or HTTPS.
#pragma once

#include <string>

#include "server/storage.h"

namespace server {

struct ServeOptions {
  std::string dataDir;
  std::string databaseUrl;
  std::string listen = "0.0.0.0:8080";
  std::string tlsCert;
  std::string tlsKey;
  std::string webDir;      // the files of the web build; found beside the program when empty
  std::string coursesDir;  // the folder holding course/ and course2/; likewise
};

// Blocks SIGTERM and SIGINT in the calling thread and those it starts after.
void BlockStopSignals();

// Runs until SIGTERM or SIGINT; the exit status.
int Serve(const ServeOptions& options, Storage& storage, const char* programPath);

}  // namespace server
