// cvnwork: the demo workload, an order-entry application on the demo
// instance's schemas OE and HR.
//
//   cvnwork SERVICE [--user USER] [--transactions N] [--seed S]
//   cvnwork --statements
//
// Several log-ons work as the application's parts do: two order desks
// (a customer by CUSTOMER_ID, the customer's orders by ORDERS.CUSTOMER_ID,
// which has no index, a new order numbered by the sequence, its items with
// their prices and the stock they take, commit; now and then an order that
// is cancelled: rollback), the shipping desk (status changes by ORDER_ID,
// the DELETE of empty stock), the reports (product sales by
// ORDER_ITEMS.PRODUCT_ID, which has no index, joins with GROUP BY and
// ORDER BY; this log-on never commits) and HR lookups. Every statement is
// written with bind variables, so that each is one entry of the shared SQL
// area however often it runs. N transactions (default 300) are drawn from
// the seed S (default 1): one seed gives the same statements the same
// number of times on any machine.
//
// Prints each statement with the number of times it was executed (the
// figures V$SQL shows for a run on an empty area); --statements prints the
// texts alone. The password of USER (default SYSTEM) comes from the
// terminal or as one line of standard input, never from the command line.
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cvn_call.h"
#include "cvn_codes.h"
#include "cvn_secret.h"
#include "cvn_tool_password.h"
#include "zecl_command_line.h"

namespace {

// The application's statements, in the order they are printed.
enum Statement {
    kCustomer,
    kCustomerOrders,
    kNewOrder,
    kOrderNumber,
    kPrice,
    kNewItem,
    kTakeStock,
    kOrderTotal,
    kOrderStatus,
    kSetStatus,
    kProductSales,
    kCountryReport,
    kCategoryReport,
    kEmployee,
    kDepartment,
    kEmptyStock,
    kStatements
};

const char* const kTexts[kStatements] = {
    "SELECT CUST_FIRST_NAME, CUST_LAST_NAME, CREDIT_LIMIT FROM OE.CUSTOMERS WHERE CUSTOMER_ID = :1",
    "SELECT ORDER_ID, ORDER_DATE, ORDER_STATUS, ORDER_TOTAL FROM OE.ORDERS WHERE CUSTOMER_ID = :1 "
    "ORDER BY ORDER_DATE DESC",
    "INSERT INTO OE.ORDERS (ORDER_ID, ORDER_DATE, ORDER_MODE, CUSTOMER_ID, ORDER_STATUS, ORDER_TOTAL, SALES_REP_ID) "
    "VALUES (OE.ORDERS_SEQ.NEXTVAL, TRUNC(SYSDATE), 'direct', :1, 0, 0, :2)",
    "SELECT OE.ORDERS_SEQ.CURRVAL FROM DUAL",
    "SELECT LIST_PRICE FROM OE.PRODUCTS WHERE PRODUCT_ID = :1",
    "INSERT INTO OE.ORDER_ITEMS (ORDER_ID, LINE_ITEM_ID, PRODUCT_ID, UNIT_PRICE, QUANTITY) "
    "VALUES (:1, :2, :3, :4, :5)",
    "UPDATE OE.INVENTORIES SET QUANTITY_ON_HAND = QUANTITY_ON_HAND - :1 WHERE PRODUCT_ID = :2 AND WAREHOUSE_ID = :3",
    "UPDATE OE.ORDERS SET ORDER_TOTAL = :1 WHERE ORDER_ID = :2",
    "SELECT ORDER_STATUS, CUSTOMER_ID FROM OE.ORDERS WHERE ORDER_ID = :1",
    "UPDATE OE.ORDERS SET ORDER_STATUS = :1 WHERE ORDER_ID = :2",
    "SELECT COUNT(*), SUM(QUANTITY), SUM(UNIT_PRICE * QUANTITY) FROM OE.ORDER_ITEMS WHERE PRODUCT_ID = :1",
    "SELECT C.COUNTRY_ID, COUNT(*), SUM(O.ORDER_TOTAL) FROM OE.ORDERS O, OE.CUSTOMERS C "
    "WHERE C.CUSTOMER_ID = O.CUSTOMER_ID AND O.ORDER_STATUS = :1 GROUP BY C.COUNTRY_ID ORDER BY 3 DESC",
    "SELECT P.PRODUCT_NAME, SUM(I.QUANTITY) FROM OE.ORDER_ITEMS I, OE.PRODUCTS P "
    "WHERE I.PRODUCT_ID = P.PRODUCT_ID AND P.CATEGORY_ID = :1 GROUP BY P.PRODUCT_NAME ORDER BY 2 DESC",
    "SELECT E.FIRST_NAME, E.LAST_NAME, E.SALARY, D.DEPARTMENT_NAME FROM HR.EMPLOYEES E, HR.DEPARTMENTS D "
    "WHERE E.EMPLOYEE_ID = :1 AND D.DEPARTMENT_ID = E.DEPARTMENT_ID",
    "SELECT EMPLOYEE_ID, LAST_NAME FROM HR.EMPLOYEES WHERE DEPARTMENT_ID = :1 ORDER BY LAST_NAME",
    "DELETE FROM OE.INVENTORIES WHERE QUANTITY_ON_HAND <= 0 AND WAREHOUSE_ID = :1",
};

// The draws of a run: splitmix64, the same sequence for a seed everywhere.
class Draws {
public:
    explicit Draws(std::uint64_t seed) : m_state(seed) { }
    // A number from `low` to `high`, both included.
    long long Between(long long low, long long high)
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return low + static_cast<long long>(z % static_cast<std::uint64_t>(high - low + 1));
    }

private:
    std::uint64_t m_state;
};

class Failure {
public:
    std::string message;
};

// One log-on of the application with a cursor per statement it uses,
// parsed at its first use and executed again from then on.
class Session {
public:
    Session(const std::string& user, const std::string& password, const std::string& service, const char* role)
        : m_role(role)
    {
        if (m_logon.LogOn(user, password, service) != CVN_OK)
            throw Failure{std::string("log-on of the ") + role + " as " + user + "@" + service + ": " +
                          m_logon.ErrorText(m_logon.ReturnCode())};
    }
    // A further log-on of the application as `first`'s user: the password
    // was checked when `first` logged on.
    Session(const Session& first, const char* role) : m_role(role)
    {
        if (m_logon.LogOnAs(first.m_logon) != CVN_OK)
            throw Failure{std::string("log-on of the ") + role + " as " + first.m_logon.User() + "@" +
                          first.m_logon.Service() + ": " + m_logon.ErrorText(m_logon.ReturnCode())};
    }

    // Executes statement `s` with the numbers `binds` (:1, :2, ...) and
    // reads its rows; gives the first column of the first row as a number
    // (0 when it is none). A whole number is bound as an integer: the
    // engine compares it with the integer columns without converting either
    // side (the customer's orders compare one at each of their 20,000 rows),
    // and a number column stores the same value either way.
    double Run(Statement s, std::initializer_list<double> binds, long long* counts)
    {
        CVN_Cursor& c = Cursor(s);
        m_binds.assign(binds.begin(), binds.end());
        m_whole.resize(m_binds.size());
        for (std::size_t k = 0; k < m_binds.size(); ++k) {
            const int slot = static_cast<int>(k + 1);
            const double value = m_binds[k];
            if (std::trunc(value) == value && std::fabs(value) < kWholeLimit) {
                m_whole[k] = static_cast<long long>(value);
                Check(c.Bind(slot, &m_whole[k], 8, CVN_EXT_INTEGER), s);
            } else {
                Check(c.Bind(slot, &m_binds[k], 8, CVN_EXT_FLOAT), s);
            }
        }
        ++counts[s];
        Check(c.Execute(), s);
        if (c.ColumnCount() > 0) {
            int code = c.Fetch();
            double value = 0;
            std::string_view first;
            if (code == CVN_OK && c.ColumnText(1, &first) == CVN_OK)
                value = std::strtod(std::string(first).c_str(), nullptr);
            while (code == CVN_OK)
                code = c.Fetch();
            if (code != CVN_NO_DATA)
                Check(code, s);
            return value;
        }
        return 0;
    }
    void Commit()
    {
        if (m_logon.Commit() != CVN_OK)
            throw Failure{std::string("commit of the ") + m_role + ": " + m_logon.ErrorText(m_logon.ReturnCode())};
    }
    void Rollback()
    {
        if (m_logon.Rollback() != CVN_OK)
            throw Failure{std::string("rollback of the ") + m_role + ": " + m_logon.ErrorText(m_logon.ReturnCode())};
    }

private:
    CVN_Cursor& Cursor(Statement s)
    {
        auto it = m_cursors.find(s);
        if (it != m_cursors.end())
            return *it->second;
        auto c = std::make_unique<CVN_Cursor>();
        Check(c->Open(m_logon), s);
        Check(c->Parse(kTexts[s]), s);
        return *m_cursors.emplace(s, std::move(c)).first->second;
    }
    void Check(int code, Statement s)
    {
        if (code != CVN_OK)
            throw Failure{std::string("the ") + m_role + "'s statement " + kTexts[s] + ": " + m_logon.ErrorText(code)};
    }

    CVN_Logon m_logon;
    const char* m_role;
    std::map<Statement, std::unique_ptr<CVN_Cursor>> m_cursors;
    // Whole numbers up to 2^53 are exact as doubles and as integers.
    static constexpr double kWholeLimit = 9007199254740992.0;

    std::vector<double> m_binds;
    std::vector<long long> m_whole;
};

// The application's log-ons and what a run did.
struct Application {
    std::unique_ptr<Session> desks[2], shipping, reports, hr;
    long long counts[kStatements] = {};
    long long orders = 0, cancelled = 0, commits = 0, rollbacks = 0;
};

// An order taken at a desk: the customer and their orders looked at, the
// order and its items written with the stock they take; kept, or cancelled.
void TakeOrder(Application& app, Session& desk, Draws& draw, bool cancel)
{
    long long* n = app.counts;
    const long long customer = draw.Between(1, 5000);
    desk.Run(kCustomer, {static_cast<double>(customer)}, n);
    desk.Run(kCustomerOrders, {static_cast<double>(customer)}, n);
    desk.Run(kNewOrder, {static_cast<double>(customer), static_cast<double>(draw.Between(150, 179))}, n);
    const double order = desk.Run(kOrderNumber, {}, n);
    const long long items = draw.Between(1, 4);
    double total = 0;
    for (long long line = 1; line <= items; ++line) {
        const double product = static_cast<double>(draw.Between(1, 1000));
        const double quantity = static_cast<double>(draw.Between(1, 12));
        const double price = desk.Run(kPrice, {product}, n);
        desk.Run(kNewItem, {order, static_cast<double>(line), product, price, quantity}, n);
        desk.Run(kTakeStock, {quantity, product, static_cast<double>(draw.Between(1, 5))}, n);
        total += price * quantity;
    }
    desk.Run(kOrderTotal, {total, order}, n);
    if (cancel) {
        desk.Rollback();
        ++app.cancelled;
        ++app.rollbacks;
    } else {
        desk.Commit();
        ++app.orders;
        ++app.commits;
    }
}

// One transaction of the mix: 38 in 100 orders (4 of them cancelled), 25
// status changes, 15 product sales, 4 reports, 12 HR lookups, 6 deletes of
// empty stock.
void Transaction(Application& app, Draws& draw, long long number)
{
    long long* n = app.counts;
    const long long kind = draw.Between(1, 100);
    if (kind <= 38) {
        TakeOrder(app, *app.desks[number % 2], draw, kind <= 4);
    } else if (kind <= 63) {
        const double order = static_cast<double>(draw.Between(1, 20000));
        app.shipping->Run(kOrderStatus, {order}, n);
        app.shipping->Run(kSetStatus, {static_cast<double>(draw.Between(1, 4) * 2 + 2), order}, n);
        app.shipping->Commit();
        ++app.commits;
    } else if (kind <= 78) {
        app.reports->Run(kProductSales, {static_cast<double>(draw.Between(1, 1000))}, n);
    } else if (kind <= 82) {
        if (kind % 2 == 0)
            app.reports->Run(kCountryReport, {static_cast<double>(draw.Between(0, 2) * 4 + 2)}, n);
        else
            app.reports->Run(kCategoryReport, {static_cast<double>(draw.Between(1, 25))}, n);
    } else if (kind <= 94) {
        app.hr->Run(kEmployee, {static_cast<double>(draw.Between(100, 299))}, n);
        app.hr->Run(kDepartment, {static_cast<double>(draw.Between(1, 12) * 10)}, n);
        app.hr->Commit();
        ++app.commits;
    } else {
        app.shipping->Run(kEmptyStock, {static_cast<double>(draw.Between(1, 5))}, n);
        app.shipping->Commit();
        ++app.commits;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string service, user = "SYSTEM";
    long transactions = 300, seed = 1;
    bool statements = false;
    zecl::CommandLine line("cvnwork", "Runs the demo instance's order-entry workload on a service.", {"CVNWORK-1", 2});
    line.Positional("SERVICE", &service, "the service of the instance", false)
        .Option("--user", &user, "the user of the five log-ons (default SYSTEM)", "USER")
        .Number("--transactions", &transactions, 0, LONG_MAX, "the transactions to run (default 300)")
        .Number("--seed", &seed, 0, LONG_MAX, "the seed of the draws (default 1)", "S")
        .Flag("--statements", &statements, "prints the statements' texts and ends")
        .Footer("The password comes from the terminal or from one line of standard input.\nPrints per statement "
                "its executions. Exit status: 0, 1 when a log-on or a statement failed, 2 for a wrong call.");
    if (const auto status = line.Parse(argc, argv))
        return *status;
    if (statements) {
        for (const char* text : kTexts)
            std::printf("%s\n", text);
        return 0;
    }
    if (service.empty()) {
        std::fprintf(stderr, "CVNWORK-1: cvnwork: SERVICE is required\nRun \"cvnwork --help\" for the usage.\n");
        return 2;
    }
    std::string password;
    if (!cvn_read_password("cvnwork", "Password: ", false, &password))
        return 1;
    const auto started = std::chrono::steady_clock::now();
    Application app;
    try {
        // The password is checked once, at the first log-on; the others
        // are further sessions of the same application.
        app.desks[0] = std::make_unique<Session>(user, password, service, "first order desk");
        CVN_Wipe(password);
        app.desks[1] = std::make_unique<Session>(*app.desks[0], "second order desk");
        app.shipping = std::make_unique<Session>(*app.desks[0], "shipping desk");
        app.reports = std::make_unique<Session>(*app.desks[0], "reports");
        app.hr = std::make_unique<Session>(*app.desks[0], "HR lookups");
        Draws draw(static_cast<std::uint64_t>(seed));
        for (long long t = 0; t < transactions; ++t)
            Transaction(app, draw, t);
    } catch (const Failure& f) {
        CVN_Wipe(password);
        std::fprintf(stderr, "cvnwork: %s\n", f.message.c_str());
        return 1;
    }
    // The log-ons end here (the reports' log-on without a commit).
    for (std::unique_ptr<Session>* s : {&app.desks[0], &app.desks[1], &app.shipping, &app.reports, &app.hr})
        s->reset();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (int s = 0; s < kStatements; ++s)
        std::printf("%8lld  %s\n", app.counts[s], kTexts[s]);
    std::fprintf(stderr,
                 "cvnwork: %ld transactions (seed %ld) on %s as %s in %.2f s: %lld orders, %lld cancelled, "
                 "%lld commits, %lld rollbacks\n",
                 transactions, seed, service.c_str(), user.c_str(), seconds, app.orders, app.cancelled, app.commits,
                 app.rollbacks);
    return 0;
}
