// Conflict resolution, configurations and shared clients, and the client
// commands in Tcl.
#include "om_model_test_env.h"

namespace {

// Checks the packed word both ways, names to bits and bits to text. Bit 0 means administrator, bit
// 1 mandatory, and bits 2 and 3 hold the sharing: shared 0, local 1, disconnected 2.
// ADMINISTRATOR, OPTIONAL, LOCAL is therefore 1 + (1 << 2) = 5. The text puts the sharing second,
// while parse takes it last.
TEST(ConflictResolutionWord, ParseAndText)
{
    // A word that matches no name falls back without an error: USER, OPTIONAL and DISCONNECTED, so
    // the lower-case row gives 2 << 2 = 8.
    struct Case {
        const char *who, *mandatory, *sharing;
        std::uint32_t word;
        const char* text;
    } cases[] = {
        {"administrator", "mandatory", "shared", 8, "{USER DISCONNECTED OPTIONAL}"},  // exact, case-sensitive
        {"ADMINISTRATOR", "OPTIONAL", "LOCAL", 5, "{ADMINISTRATOR LOCAL OPTIONAL}"},
        {"USER", "MANDATORY", "SHARED", 2, "{USER SHARED MANDATORY}"},
    };
    for (const Case& c : cases) {
        std::uint32_t word = ConflictResolution::parse(c.who, c.mandatory, c.sharing);
        EXPECT_EQ(word, c.word) << c.who;
        std::ostringstream text;
        text << ConflictResolution(word);
        EXPECT_EQ(text.str(), c.text);
    }
    // Bits 4 to 7 are set to show that setSharing touches only its own two: 0xF0 | (3 << 2) is
    // 0xFC.
    ConflictResolution r(0xF0);
    r.setSharing(3);  // no name for sharing 3; the other bits stay
    std::ostringstream text;
    text << r;
    EXPECT_EQ(text.str(), "{USER UNKNOWN OPTIONAL}");
    EXPECT_EQ(r.word(), 0xFCu);
}

class Configurations : public ModelTest { };

// A taken name gets the next free number after a colon, starting at 2. A name that already ends in
// a number counts on from it, so the second Test:9 becomes Test:10 and not Test:9:2.
TEST_F(Configurations, ConsoleConfigurationNamesAreMadeUnique)
{
    Begin();
    std::vector<std::string> names;
    for (const char* name : {"Test", "Test", "Test", "Test:9", "Test:9"})
        names.push_back(ConsoleConfiguration(0, name).name());
    EXPECT_EQ(names, (std::vector<std::string>{"Test", "Test:2", "Test:3", "Test:9", "Test:10"}));
    EXPECT_EQ(Count("KTGlobalConfiguration_s"), "5");  // stored at once
    // With 1 as its second argument lookup creates a missing name, with 0 it raises 87. Test:2 is
    // found, so only New adds a row.
    EXPECT_EQ(ConsoleConfiguration::lookup("Test:2", 1).name(), "Test:2");
    EXPECT_EQ(ConsoleConfiguration::lookup("New", 1).name(), "New");
    EXPECT_EQ(Count("KTGlobalConfiguration_s"), "6");
    ExpectMessage(87, [] { ConsoleConfiguration::lookup("Missing", 0); });
    // Two handles of one row compare equal.
    EXPECT_TRUE(ConsoleConfiguration::lookup("Test", 0) == ConsoleConfiguration::lookup("Test", 0));
}

// The kind decides which association holds the clients of a shared configuration. It is 2 before
// any owner, 0 under a console configuration and 1 under a host configuration; moving from 2 to 0
// hides the client that was set earlier.
TEST_F(Configurations, SharedConfigurationClientsFollowTheKind)
{
    Begin("", {"h1"});
    Host host("h1");
    SharedCorvanClient client(0L);
    client.setName("c 1");
    host.setSharedCorvanClients({client});
    SharedCorvanConfiguration shared(0, "cfg1", 1);
    shared.setSharedCorvanClients({client});  // kind 2: association 40
    EXPECT_EQ(Raw("select Association_ID_ from KTBreakableLinks"), "40");
    ConsoleConfiguration console(0, "console");
    console.addSharedCorvanConfiguration(shared);
    EXPECT_EQ(shared.kind(), 0);
    SharedCorvanClientList seen;
    shared.sharedCorvanClients(seen);
    EXPECT_TRUE(seen.empty());  // kind 0 reads association 41
    // Setting the clients again adds a link under 41 and leaves the one under 40 in place.
    shared.setSharedCorvanClients({client});
    EXPECT_EQ(Raw("select Association_ID_ from KTBreakableLinks order by Association_ID_"), "40;41");

    shared.setProducts({Product::findOrCreate("P 1", "L", "7", 1, 3)});
    std::ostringstream text;
    text << shared;
    EXPECT_EQ(text.str(), "{cfg1 NT {USER SHARED OPTIONAL} {{{P 1} L 7 3 NT} } {{h1 {c 1}} }}");
    HostConfiguration hc(0L);
    host.setConfiguration(hc);
    SharedCorvanConfiguration second(0, "cfg2", 0);
    hc.addSharedCorvanConfiguration(second);
    EXPECT_EQ(second.kind(), 1);
    Commit();
    EXPECT_EQ(Raw("select SKConfig_name_, SKConfig_kind_ from KTSharedCorvanConfiguration_s order by SKConfig_name_"),
              "cfg1|0;cfg2|1");
    host.removeConfigurations();  // the host configuration and what it owns
    // cfg1 stays because it belongs to the console configuration; cfg2 went with the host's.
    EXPECT_EQ(Count("KTSharedCorvanConfiguration_s"), "1");
}

// The two lists are filled in step: words[i] belongs to hosts[i]. Their order follows the
// settings, 901 then 902, so h2 with word 5 comes before h1.
TEST_F(Configurations, ConsoleSettingsGiveParallelHostsAndWords)
{
    Begin("", {"h1", "h2"});
    ConsoleConfiguration console(0, "c");
    // The links are inserted by hand and need the real row numbers. Association 44 ties the
    // configuration (type 39) to a setting (41), and 45 ties the setting to its host (11).
    std::string c = std::to_string(console.objectID().sequenceID_);
    Raw("insert into KTConsoleSKSetting_s values (901, 41, 5)");
    Raw("insert into KTConsoleSKSetting_s values (902, 41, 2)");
    Raw("insert into KTOwnerLinks values (" + c + ", 39, 901, 41, 44)");
    Raw("insert into KTOwnerLinks values (" + c + ", 39, 902, 41, 44)");
    Raw("insert into KTDependentLinks values (901, 41, " + std::to_string(Host("h2").objectID().sequenceID_) +
        ", 11, 45)");
    Raw("insert into KTDependentLinks values (902, 41, " + std::to_string(Host("h1").objectID().sequenceID_) +
        ", 11, 45)");
    Commit();
    HostList hosts;
    LongList words;
    ConsoleConfiguration::lookup("c", 0).sharedCorvanSettings(hosts, words);
    ASSERT_EQ(hosts.size(), 2u);
    EXPECT_EQ(hosts[0].hostName(), "h2");
    EXPECT_EQ(hosts[1].hostName(), "h1");
    EXPECT_EQ(words, (LongList{5, 2}));
    // Setting 902 now has no host, which raises 87 and is not passed over.
    Raw("delete from KTDependentLinks where DependentID = 902");
    Commit();
    hosts.clear();
    ExpectMessage(87, [&] { ConsoleConfiguration::lookup("c", 0).sharedCorvanSettings(hosts, words); });
}

TEST_F(Configurations, ClientCommandsAddAndRemoveUnderTheirHost)
{
    Begin("", {"h 1"});
    ASSERT_EQ(Eval("cl_addClient {h 1} {{c 1} {windows nt} 4.0} {{{P 1} {Label x} 7.3 12 NT} {Q q 1 x9 Plan9}}"),
              TCL_OK)
        << Result();
    EXPECT_EQ(Result(), "");
    // The same name again makes a second client; it does not update the first.
    ASSERT_EQ(Eval("cl_addClient {h 1} {{c 1} DOS 6} {}"), TCL_OK);
    ASSERT_EQ(Eval("cl_addClient nohost {c DOS 6} {}"), TCL_OK);  // an unknown host changes nothing
    Commit();
    EXPECT_EQ(Raw("select SKClient_name_, SKClient_os_, SKClient_osver_ from KTSharedCorvanClient_s "
                  "order by NamedObject_ID_sequenceID_"),
              "c 1|1|4.0;c 1|5|6");
    // One row for two clients: the call with an empty product list made no installation. The row
    // carries the OS and version of its client.
    EXPECT_EQ(Raw("select Installation_OS_, Installation_OSVersion_, Installation_machineType_ from KTInstallation_s"),
              "1|4.0|1");
    EXPECT_EQ(Raw("select Product_productName_, Product_productSize_, Product_OS_ from KTProduct_s "
                  "order by NamedObject_ID_sequenceID_"),
              "P 1|12|1;Q|0|0");  // a size that is no number is 0, an unknown OS 0
    Host host("h 1");
    SharedCorvanClientList clients;
    host.sharedCorvanClients(clients);
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[0].host().hostName(), "h 1");
    std::ostringstream text;
    text << clients[0];
    EXPECT_EQ(text.str(), "{{h 1} {c 1}}");

    ASSERT_EQ(Eval("cl_removeClient {h 1} {{C 1}}"), TCL_OK);  // other case: nothing
    EXPECT_EQ(Count("KTSharedCorvanClient_s"), "2");
    ASSERT_EQ(Eval("cl_removeClient {h 1} {{c 1} ignored}"), TCL_OK);  // the first of that name only
    Commit();
    EXPECT_EQ(Raw("select SKClient_osver_ from KTSharedCorvanClient_s"), "6");
    EXPECT_EQ(Count("KTInstallation_s"), "0");  // its installation went with it
    EXPECT_EQ(Count("KTProduct_s"), "2");  // products stay: the installation's clique took only its links

    // Host h does not exist, yet a client or product entry with too few elements fails, while the
    // unknown host above gave TCL_OK. The shape of the arguments is thus checked before the host
    // matters.
    for (const char* wrong :
         {"cl_addClient h {c DOS} {}", "cl_addClient h {c DOS 6} {{P L 1 2}}", "cl_addClient h {c DOS 6} \"{\"",
          "cl_addClient h c", "cl_removeClient h {}", "cl_removeClient h"})
        EXPECT_EQ(Eval(wrong), TCL_ERROR) << wrong;
    EXPECT_EQ(Count("KTSharedCorvanClient_s"), "1");
}

// Product sizes are read as the agents write them, and one the size column
// cannot keep is refused before the client is made, where it was once
// stored wrapped.
TEST_F(Configurations, ProductSizesAreKeptWholeOrRefused)
{
    Begin("", {"h1"});
    // Leading spaces and a plus sign are accepted and reading stops at the first character that is
    // no digit, so " +12kB" gives 12. The limit is the largest unsigned 32-bit value, 4294967295;
    // one more is refused.
    const struct {
        const char* text;
        long size;  // -1: refused
    } cases[] = {{"4294967295", 4294967295L},
                 {" +12kB", 12},
                 {"0007", 7},
                 {"", 0},
                 {"x9", 0},
                 {"-0", 0},
                 {"4294967296", -1},
                 {"-1", -1},
                 {"99999999999999999999999", -1}};
    int n = 0;
    for (const auto& c : cases) {
        // A fresh name makes a new product each time, so the last entry of Product::all is the one
        // just stored.
        std::string name = "P" + std::to_string(++n);
        int code = Eval("cl_addClient h1 {c DOS 6} {{" + name + " L 1 {" + c.text + "} DOS}}");
        if (c.size < 0) {
            ASSERT_EQ(code, TCL_ERROR) << c.text;
            OMMessage m = omMessageFromTcl(interp);
            EXPECT_EQ(m.id(), 258) << m.text();
            EXPECT_NE(m.text().find(c.text), std::string::npos) << m.text();
            continue;
        }
        ASSERT_EQ(code, TCL_OK) << c.text << ": " << Result();
        Commit();
        std::vector<Product> all;
        Product::all(all);
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.back().productName(), name);
        EXPECT_EQ(all.back().productSize(), static_cast<unsigned long>(c.size)) << c.text;
    }
    EXPECT_EQ(Count("KTSharedCorvanClient_s"), "6");  // none for a refused size
    // findOrCreate checks the range itself, so callers that do not come through Tcl are held to it
    // too.
    ExpectMessage(258, [] { Product::findOrCreate("big", "", "1", 0, kMaxProductSize + 1); });
    ExpectMessage(258, [] { Product::findOrCreate("neg", "", "1", 0, -1); });
}

}  // namespace
