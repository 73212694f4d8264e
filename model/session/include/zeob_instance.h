// ZEOB_Instance: one instance of a session's database (type 200, parent the
// database): how to reach the target, by its own log-on (user, password,
// service) or through a database link of the repository connection; the
// statuses of its four parameter groups, a few server characteristics and
// recommendations, and the system it runs on. Its parameter groups and its
// statistics object are ZE_OBJECT rows below it; its parameters and
// statistics samples are rows of their own tables keyed by its id.
//
// Columns: ZE_NUM_ATTR_01..04 the group statuses, 05/06 reserved,
// 07 MaxConcurrentUsers, 08 ParallelServer, 10 ParallelServerRecom,
// 11 MtsEnabled, 14 CollectFlag; ZE_STR_ATTR_01 LinkName, 02 Username,
// 03 UDR_file (a path, 255), 04 ServiceName, 05 the sealed password,
// 06 SystemName (127), 07 RunningIdentity (257: what told the running
// instance apart when the instance step last read it; NULL in a row no
// collection reached, as in rows of repositories older than it).
//
// The password is kept sealed (cvn_secret.h: the per-user key file, a
// version prefix): the writer seals the clear text, every write of the row
// seals a clear value left in the member (a legacy row, or a property page
// that wrote into AddrPassword), and only ConnectString unseals it, in
// memory. It is never written to a definition file, report or message.
//
// Definition file in zeob_instance_file.cpp, report in
// zeob_instance_report.cpp. GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "zeob_base.h"
#include "zess_msgids.h"
#include "zeob_attributes.h"
#include "zest_string.h"

class ZECO_TargetSession;
class ZEOB_HWEnvironment;
class ZEWR_Report_writer;

// Flags of an instance definition-file import: what is stored besides the
// instance.
constexpr long ZEOB_K_INST_PARAMS = 0x1;
constexpr long ZEOB_K_INST_STATS = 0x2;
constexpr long ZEOB_K_INST_SORT = 0x4;

class ZEOB_Instance : public ZEOB_Base {
public:
    // ZEOB_Base defaults, then type 200, status 0x1800, name length 39,
    // group statuses 0x1000, MtsEnabled -999, the other numbers 0,
    // LinkName, Username and SystemName "-999", the other texts empty.
    ZEOB_Instance();
    // The base as ZEOB_Base copies it, Verify, Flags and the connect
    // buffer; no system object (it belongs to the original).
    ZEOB_Instance(const ZEOB_Instance& other);
    // Deletes the system object; wipes the connect buffer.
    ~ZEOB_Instance() override;

    // ---- Numbers.
    ZEOB_NUM_ATTRIBUTE(SgaParamStatus, 1, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(SortParamStatus, 2, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(PqueryParamStatus, 3, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(IoParamStatus, 4, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Reserved1, 5, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(Reserved2, 6, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(MaxConcurrentUsers, 7, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(ParallelServer, 8, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(ParallelServerRecom, 10, ZEOB_ANY, 0, 0);
    ZEOB_NUM_ATTRIBUTE(MtsEnabled, 11, ZEOB_ANY, ZESS_MSG_INST_LABEL_MTS, ZEUI_K_LIST | ZEUI_K_MISSING_7131);
    ZEOB_NUM_ATTRIBUTE(CollectFlag, 14, ZEOB_ANY, 0, 0);

    // ---- Texts: 30 characters (UDR_file 255, SystemName 127); a longer
    // text is refused with 7087 and the old value kept.
    ZEOB_STR_ATTRIBUTE(LinkName, 1, 30, ZESS_MSG_INST_LABEL_LINK, ZEUI_K_TYPED);
    ZEOB_STR_ATTRIBUTE(Username, 2, 30, ZESS_MSG_INST_LABEL_USER, ZEUI_K_TYPED);
    const ZEST_String& UDR_file() const { return StrAttr(3); }
    const ZEST_String& UDR_file(const ZEST_String& t);
    ZEOB_STR_ATTRIBUTE(ServiceName, 4, 30, ZESS_MSG_INST_LABEL_SERVICE, ZEUI_K_TYPED);
    // The stored form of the password (sealed, or a legacy clear text;
    // empty when none is given).
    const ZEST_String& Password() const { return StrAttr(5); }
    // Seals the clear password (at most 30 characters, 7087); the empty
    // text means none. A sealing failure: 7158.
    const ZEST_String& Password(const ZEST_String& clear);
    long HasPassword() const { return StrAttr(5).IsNotEmpty(); }
    ZEOB_STR_ATTRIBUTE(SystemName, 6, 127, 0, 0);
    // The running instance this one reached at its last collection
    // (ZECO_TargetSession::RunningIdentity): two instance objects of one
    // database with the same identity reach one running instance, directly
    // and through a link say. Empty or missing: not known.
    ZEOB_STR_ATTRIBUTE(RunningIdentity, 7, 257, 0, 0);
    ZEST_String* AddrPassword() { return AddrStrAttr(5); }

    // ---- Members not stored.
    ZEOB_HWEnvironment* System() const { return m_system.get(); }
    // The instance takes the object (null releases the one held).
    ZEOB_HWEnvironment* System(ZEOB_HWEnvironment* system);
    long Verify() const { return m_verify; }
    long Verify(long v) { return m_verify = v; }
    long Flags() const { return m_flags; }
    long Flags(long f) { return m_flags = f; }
    long FlagsOr(long f) { return m_flags |= f; }
    long FlagsAnd(long f) { return m_flags &= f; }
    long Flag_is_set(long mask) const { return (mask & m_flags) > 0 ? 1 : 0; }
    static long CurrentId() { return m_currentId; }
    static long CurrentId(long id) { return m_currentId = id; }

    // ---- Repository. Each operation runs in one read-write transaction.
    // BuildName; a same-named instance under the parent is replaced (with
    // everything on it) when Mod has bit 0x1, else refused (7058); progress
    // 12000; the row, then the five parameter groups and the statistics
    // object (300, 301, 302, 303, 320, 399).
    void Insert();
    // The rows below the instance (with their user rules), its parameter,
    // statistics, sort-statistics and begin-statistics rows, then its own
    // row and user rules. Progress 12001 when flag is nonzero.
    void Delete(long flag) override;
    // SelectById (7053), then the system named by SystemName below the
    // session; a system that is gone is forgotten (SystemName "-999",
    // written back).
    void Select();
    // Rewrites the row, sealing a clear password first.
    void Update();
    // The user name, "/" and the password when there is one, "@" and the
    // service when there is one; in the instance's buffer (wiped when the
    // instance goes).
    const ZEST_String& ConnectString();
    // Opens target on this instance (nothing when it is open): through its
    // link when LinkName is given (ZECO_TargetSession::OpenLink: 7071 for a
    // name that is not a link name), else a log-on of its own with the user,
    // password and service apart.
    void OpenTarget(ZECO_TargetSession& target);
    // A name that is empty or missing becomes the service name, "<DEFAULT>"
    // without one, or "<link> (DBlink)" when a link is named (7087 when
    // longer than the name limit).
    void BuildName();
    void UpdateConcUsers();
    void UpdateMtsEnabled();
    void UpdateSystemName();
    // Reads the identity of the running instance on the connected target
    // (ZECO_TargetSession::RunningIdentity) into the member and the row
    // (Id), in a read-write transaction of its own.
    void RecordRunningIdentity();

    // ---- Rejected recommendations. A rejection is kept for the session as
    // any other (zevd_rejections.h). The finding names this instance
    // (ObjectId) and a parameter kind (ObjectType): undoing a rejection
    // also removes the instance's "override" rule of that kind that an
    // earlier version kept the parameter's value with, if any.
    void UndoRejectRecom(ZEVD_Validate* finding) override;

    // ---- Property pages and navigator.
    void AttributesOnEdit(long adding) override;
    void AttributesOnAdd() override { AttributesOnEdit(1); }
    // SystemName from the system object, then Update.
    void UpdateFromUI() override;
    // A link together with a user, password or service: 7120 (warning).
    // Otherwise SystemName from the system object and Insert (a duplicate
    // name is refused: 7058).
    void AddFromUI() override;
    static void LoadMTSDropdown(ZEUI_Attribute* attribute);
    static void LoadSystemList(ZEUI_Attribute* attribute);
    static long HasContainers() { return 1; }
    static void Containers(long* list);
    static void RulesCategories(long* list);

    // ---- Definition file and report.
    // Writes the file of the stored instance of Id (7053 without one): the
    // INSTANCE statement (user name and password as the placeholder "xxx",
    // never the password), then its parameters, samples and sort rows; Mod
    // bit 0x80 also writes the user-rule file beside it.
    void Export(const ZEST_String& file) override;
    // Reads the file; this object is the template (parent database, Mod,
    // Flags, UDR_file, Verify). Each INSTANCE statement replaces a
    // same-named instance; parameters (Flags 0x1), samples (0x2) and sort
    // rows (0x4) of the statements after it are stored for it. "xxx" for
    // the user name or password means not given. All or nothing; EXIT ends
    // the reading and keeps what came before. Id := the last instance.
    void Import(const ZEST_String& file);
    // The instance section of the session data report: name, service,
    // link and system (never the user name or password), then the
    // parameters and the statistics.
    void Instance_Report(ZEWR_Report_writer& writer);

private:
    // Seals a clear password held in the member (no-op when sealed/empty).
    void SealPassword();
    // The password in clear (empty when none is given); the caller wipes it.
    // A sealed one that this user's key does not open (no key file, another
    // user's key): 7159 naming the instance, a recoverable failure.
    std::string ClearPassword() const;

    long m_verify = 0;
    long m_flags = 0;
    ZEST_String m_connect;
    std::unique_ptr<ZEOB_HWEnvironment> m_system;
    static long m_currentId;
};
