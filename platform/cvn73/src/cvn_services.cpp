// The services file: "name = path" lines that name database files. Its path
// comes from the environment variable CVN_SERVICES; a name it does not list
// is an error, never a guess.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "cvn_admin.h"
#include "cvn_codes.h"
#include "cvn_internal.h"

namespace {

std::string Trim(std::string_view s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return "";
  std::size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

std::string DirOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

}  // namespace

bool CVN_IsIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 30) return false;
  if (!((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
          c == '#'))
      return false;
  return true;
}

int CVN_ResolveService(std::string_view service, std::string* path, std::string* error) {
  const char* file = std::getenv("CVN_SERVICES");
  if (!file || !*file) {
    *error = "the services file is not set (environment variable CVN_SERVICES)";
    return CVN_NOT_AVAILABLE;
  }
  std::ifstream in(file);
  if (!in) {
    *error = std::string("cannot read the services file ") + file;
    return CVN_NOT_AVAILABLE;
  }
  std::string wanted = cvn_upper(Trim(service));
  std::string line;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    if (cvn_upper(Trim(t.substr(0, eq))) != wanted) continue;
    std::string p = Trim(t.substr(eq + 1));
    if (p.empty()) break;
    *path = p[0] == '/' ? p : DirOf(file) + "/" + p;
    return CVN_OK;
  }
  *error = "service " + std::string(service) + " is not in the services file " + file;
  return CVN_NOT_AVAILABLE;
}

int CVN_RegisterService(const std::string& services_file, std::string_view name, const std::string& path,
                        std::string* error) {
  if (!CVN_IsIdentifier(name)) {
    *error = "a service name is a letter followed by letters, digits, _ $ # (at most 30)";
    return CVN_INVALID_SQL;
  }
  if (path.empty() || path.find('\n') != std::string::npos) {
    *error = "the database path is empty or holds a line break";
    return CVN_INVALID_SQL;
  }
  std::ostringstream out;
  std::ifstream in(services_file);
  std::string line;
  std::string wanted = cvn_upper(name);
  bool replaced = false;
  while (in && std::getline(in, line)) {
    std::string t = Trim(line);
    std::size_t eq = t.find('=');
    if (!t.empty() && t[0] != '#' && eq != std::string::npos && cvn_upper(Trim(t.substr(0, eq))) == wanted) {
      if (!replaced) out << name << " = " << Absolute(path) << "\n";
      replaced = true;
      continue;
    }
    out << line << "\n";
  }
  if (!replaced) out << name << " = " << Absolute(path) << "\n";
  std::string tmp = services_file + ".tmp";
  {
    std::ofstream f(tmp, std::ios::trunc);
    f << out.str();
    f.flush();
    if (!f) {
      *error = "cannot write " + tmp;
      std::remove(tmp.c_str());
      return CVN_INTERNAL;
    }
  }
  chmod(tmp.c_str(), 0644);
  if (std::rename(tmp.c_str(), services_file.c_str()) != 0) {
    *error = "cannot replace " + services_file;
    std::remove(tmp.c_str());
    return CVN_INTERNAL;
  }
  return CVN_OK;
}
