#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace office {

inline constexpr char kOfficeUsage[] =
    "Usage: aei-office --state-dir DIR [--database CONNECTION] [--host-link ADDRESS:PORT] [--ftp-dir DIR]\n"
    "                  [--maildir DIR] [--web ADDRESS:PORT | --no-web] [--quiet-seconds N] [--largest-file BYTES]\n"
    "       aei-office tracks --state-dir DIR [--database CONNECTION]\n"
    "       aei-office --help | --version\n"
    "The yard office's program: every report the handhelds send (by the host link, into the folder an FTP\n"
    "server writes, into the Maildir the office's mail server delivers to) is stored in a database, read into\n"
    "its tracks and cars, and shown on a read-only web page (default 127.0.0.1:8080). The database is SQLite,\n"
    "DIR/office.db, unless a PostgreSQL connection string is given (postgresql://... or host=... dbname=...).\n"
    "A file in the FTP folder is taken once renamed into it or unchanged for the quiet time (default 2 s).\n"
    "The same report received twice is stored once and counted as a repeat. SIGINT or SIGTERM ends it.\n"
    "tracks prints the latest report of each track and its cars.";

// Runs the command line (without the program name); the exit status.
int RunOffice(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace office
