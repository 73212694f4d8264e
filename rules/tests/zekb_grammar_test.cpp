// The rule grammar on the parser engine: statement text to tree shape for
// the node shapes of the language, the grouping of the operators, the
// lexical conventions, syntax errors, and the optimizer.
#include "zekb_state.h"
#include "zekb_test_support.h"

#include "zepr_grammar.h"

using zekb_test::EngineTest;
using zekb_test::Shapes;

namespace {

// One row of a table: source text for the parser and the tree expected from it. A tree prints as a
// node number followed by its children in parentheses. Text leaves stand in single quotes, whole
// numbers are bare, and floats end in f. So "x = 1;" gives 2(100(89('x'),1)), where 2 wraps the
// statement, 100 assigns, 89 refers to the variable and 1 is the value.
struct ShapeCase {
    // May hold several lines. Line breaks matter to the parser, because outside braces a line
    // carries one statement.
    const char* text;
    const char* shape;
};

// Adds nothing to EngineTest; it only gives the tests below a suite name of their own.
class GrammarTest : public EngineTest { };

// Pins the tables the parser really uses, so a grammar change that was not meant to alter the
// language shows up here before the shape tests turn confusing. A deliberate change has to update
// these counts.
TEST_F(GrammarTest, TablesHaveTheLanguagesCounts)
{
    const zepr_grammar& g = ZEKB_RuleParser::Tables();
    EXPECT_EQ(g.NT, 202);
    // NSY counts terminals and nonterminals together, with the terminals numbered first, so the
    // difference is the number of nonterminals.
    EXPECT_EQ(g.NSY - g.NT, 185);  // 184 and the additive level of + and -
    EXPECT_EQ(g.Nprod, 461);
    EXPECT_EQ(g.Reserved_limit, 16);
    // The special symbols are checked by their spelling, not by their number, so renumbering the
    // terminals does not break these lines as long as each field still points at the right symbol.
    EXPECT_STREQ(g.V[g.Eofile], "_|_");
    EXPECT_STREQ(g.V[g.Ident], "name");
    EXPECT_STREQ(g.V[g.Strings], "string-literal");
    EXPECT_STREQ(g.V[g.Intconst], "numeric-literal");
    // Symbols are numbered from 1, so 0 means that no terminal is set aside for integers. Whole
    // numbers arrive as numeric-literal, the terminal Intconst names.
    EXPECT_EQ(g.Integer, 0);
}

// One statement per line; each row is the tree of the statement its text
// parses into.
TEST_F(GrammarTest, StatementsBuildTheirNodeShapes)
{
    // Child positions carry meaning, so parts left out still leave a node: FOR (;;) holds three
    // 92() before its body, and a CASE without statements holds an empty 1(). In a reference, 219
    // marks a subscript and a bare text is a field, so a[1].f[2] becomes
    // 89('a',219(1),'f',219(2)). In the argument list 220 of a call, 222 wraps a value and 221 a
    // reference made with &, so foo(1, &y) gives 220(222(1),221(89('y'))).
    const ShapeCase cases[] = {
        // Definitions, COMPILE and DROP are not wrapped in a statement node.
        {"RULE r() { x = 1; }", "4(6(5('r'),8(),1(2(100(89('x'),1))),2(9())))"},
        {"PROCEDURE p::q(a, b) { RETURN(a); }", "4(7(5('p','q'),8('a','b'),1(2(216(89('a')))),2(9())))"},
        {"PROCEDURE p() { }", "4(7(5('p'),8(),1(),2(9())))"},
        {"COMPILE src 'out'", "19('src','out')"},
        {"DROP RULES", "11()"},
        {"DROP PROCEDURES;", "11()"},
        {"DROP VARIABLES", "12()"},
        {"DROP ALL", "13()"},
        {"DROP BUFFERS", "10()"},
        // Assignments and calls.
        {"x = 1;", "2(100(89('x'),1))"},
        {"x++;", "2(101(89('x')))"},
        {"x += 2;", "2(102(89('x'),2))"},
        {"x ^= 2;", "2(110(89('x'),2))"},
        {"a[1].f[2] = 3;", "2(100(89('a',219(1),'f',219(2)),3))"},
        {"s.f.g = 'v';", "2(100(89('s','f','g'),'v'))"},
        {"foo(1, &y);", "2(98('foo',220(222(1),221(89('y')))))"},
        {"foo(&a[2].b);", "2(98('foo',220(221(89('a',219(2),'b')))))"},
        {"p::q();", "2(98(5('p','q'),220()))"},
        {"*v;", "2(99(223(89('v'))))"},
        {"*v(1);", "2(98(223(89('v')),220(222(1))))"},
        // Declarations.
        {"ze_int_t a, b[3], c = 5;", "2(97(74(77(),73('a'),73('b',3),73('c',75(5)))))"},
        {"GLOBAL ze_float_t f;", "2(95(74(80(),73('f'))))"},
        {"LOCAL ze_char_t s;", "2(96(74(81(),73('s'))))"},
        {"PERMANENT ze_date_t d;", "2(94(74(82(),73('d'))))"},
        {"ze_uint_t *u = 4;", "2(97(74(78(),73('u',75(4)))))"},
        {"mytype v, w;", "2(97(74('mytype',73('v'),73('w'))))"},
        {"GLOBAL mytype v;", "2(95(74('mytype',73('v'))))"},
        {"TYPEDEF ENUM { A, B = 5, C } color;", "2(97(71(55('A'),55('B',5),55('C'),'color')))"},
        {"TYPEDEF ze_char_t name_t[20];", "2(97(72(81(),73('name_t',20))))"},
        {"STRUCT s { ze_int_t a; ze_handle_t h[2]; } v;",
         "2(97(74(76('s',74(77(),73('a')),74(79(),73('h',2))),73('v'))))"},
        {"STRUCT { ze_rowid_t r; } v;", "2(97(74(76(84(),74(83(),73('r'))),73('v'))))"},
        {"RELEASE VARIABLE x;", "2(56('x'))"},
        {"RELEASE TYPEDEF t;", "2(70('t'))"},
        // Control statements.
        {"IF (a) x = 1;", "2(85(89('a'),2(100(89('x'),1))))"},
        {"IF (a) x = 1; ELSE x = 2;", "2(85(89('a'),2(100(89('x'),1)),2(100(89('x'),2))))"},
        // ELSE belongs to the nearest IF.
        {"IF (a) IF (b) x = 1; ELSE x = 2;", "2(85(89('a'),2(85(89('b'),2(100(89('x'),1)),2(100(89('x'),2))))))"},
        {"WHILE (x < 3) x++;", "2(90(119(89('x'),3),2(101(89('x')))))"},
        {"FOR (i = 0; i < 3; i++) x = i;", "2(91(100(89('i'),0),119(89('i'),3),101(89('i')),2(100(89('x'),89('i')))))"},
        {"FOR (;;) BREAK;", "2(91(92(),92(),92(),2(213())))"},
        {"FOR (f(1); ; ) CONTINUE;", "2(91(98('f',220(222(1))),92(),92(),2(214())))"},
        {"SWITCH (x) { CASE 1: y = 1; BREAK; CASE 'a': DEFAULT: y = 2; }",
         "2(86(89('x'),87(1,1(2(100(89('y'),1)),2(213()))),87('a',1()),87(88(),1(2(100(89('y'),2))))))"},
        {"SWITCH (x) { CASE k: ; }", "2(86(89('x'),87(89('k'),1(2(3())))))"},
        {"{ x = 1; y = 2; }", "2(93(2(100(89('x'),1)),2(100(89('y'),2))))"},
        {";", "2(3())"},
        {"RESUME;", "2(3())"},
        {"RETURN;", "2(216())"},
        {"SET_RETURN(1);", "2(217(1))"},
        {"ON ENTRY THEN x = 1;", "2(30(2(100(89('x'),1))))"},
        {"ON EXIT x = 1;", "2(32(2(100(89('x'),1))))"},
        {"DEPENDS ON RULE p::r(SUCCESS, ERROR) { ON MATCH x = 1; AFTER INFERENCE y = 1; }",
         "2(60(5('p','r'),62(),63(),68(2(100(89('x'),1))),67(2(100(89('y'),1)))))"},
        {"INFER DATA x > 1;", "2(61(118(89('x'),1)))"},
        // Statements of engine functions.
        {"PRINT 'a' 'b';", "2(27(139('a','b')))"},
        {"MESSAGE('a', 1);", "2(49('a',1))"},
        {"PRINTF('%d', 1);", "2(57('%d',1))"},
        {"SPRINTF(s, '%d', 1);", "2(58(89('s'),'%d',1))"},
        {"MEMSET(a, 0, 3);", "2(44(89('a'),0,3))"},
        {"COPY(a, b);", "2(45(89('a'),89('b')))"},
        {"CLEAR(a[1]);", "2(46(89('a',219(1))))"},
        {"TOKENIZE(t, s, ',');", "2(34(89('t'),89('s'),','))"},
        {"SLEEP(1);", "2(35(40(1)))"},
        {"STRCPY(s, 'x');", "2(35(41(89('s'),'x')))"},
        {"MAKEUPPER(s);", "2(36(89('s')))"},
        {"ABORT('why');", "2(33('why'))"},
        {"EXECUTE('x = 1;');", "2(53('x = 1;'))"},
        {"EXECUTE_FILE('f');", "2(54('f'))"},
        {"ADD_PACKAGE('db', 'lib');", "2(14('db','lib'))"},
        {"ACTIVATE('*::*', 'kb');", "2(17('*::*','kb'))"},
        {"START_STATS();", "2(47())"},
        {"REFRESH();", "2(50())"},
        {"SHELL ls -l", "2(59(' ls -l'))"},
        {"SET OPTIMIZE", "2(187())"},
        {"SET SCOPE GLOBAL;", "2(199())"},
        {"SET OUTPUT f 'a'", "2(185(89('f'),'a'))"},
        // A string literal after a string literal continues a concatenation.
        {"SET OUTPUT 'f' 'a'", "2(185(139('f','a')))"},
        {"SET ACTIVATE BINARY", "2(201())"},
        {"SET BREAK rules.krl 10", "2(196(211('rules','krl'),10))"},
        {"SET BREAK / INLINE", "2(198())"},
        {"SHOW VARIABLES", "2(23())"},
        {"SHOW CALLS", "2(25())"},
        {"LOAD_BUFFER a b", "2(205(211('a'),211('b')))"},
        {"GOTO * 12", "2(209(212(),12))"},
        {"DEBUG;", "2(179())"},
        // Debugger commands are not wrapped.
        {"STEP", "182()"},
        {"STEP 3", "182(3)"},
        {"STEP / INTO", "183()"},
        {"GO", "180()"},
        {"CANCEL BREAKS / ALL x", "204(211('x'))"},
        {"CANCEL 5", "208(5)"},
    };
    // All rows share this loop. A wrong shape or status is recorded and the loop goes on, but a
    // wrong number of trees ends the test and leaves the later rows unchecked.
    for (const ShapeCase& c : cases) {
        // Names the row in any failure message; the line number alone would be the same for every
        // row.
        SCOPED_TRACE(c.text);
        // Declared outside the lambda because Status_of hands back only the status; the trees come
        // out through the captured reference. If Shapes fails before it returns, the vector stays
        // empty.
        std::vector<std::string> shapes;
        const long status = zekb_test::Status_of([&] { shapes = Shapes(c.text); });
        EXPECT_EQ(status, 0);
        // Comes before the ASSERT, which leaves the test function at once when it fails. Purging
        // afterwards would then be skipped and the pending messages would reach the next test.
        ZEMM_Message::Purge();
        // Guards the index below, since shapes[0] on an empty vector is undefined.
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0], c.shape);
    }
}

// Most rows put the expression on the right of "x =", so the second child of 100 is the tree that
// matters. The optimizer is not asked for, so constants stay as written and the grouping remains
// visible.
TEST_F(GrammarTest, ExpressionsGroupAsTheLanguageDefines)
{
    // The grouping differs from C in places. In a + b > c the comparison is the inner node,
    // 111(89('a'),118(89('b'),89('c'))), which means a + (b > c); likewise a < b || c means a < (b
    // || c). The first = of a statement is the assignment 100, and further ones are 113, nested to
    // the right. Unary plus leaves no node at all. A call inside an expression is 218, where the
    // same call as a statement is 98.
    const ShapeCase cases[] = {
        // + and - group to the left, = to the right.
        {"x = a - b - c;", "2(100(89('x'),112(112(89('a'),89('b')),89('c'))))"},
        {"x = a - b + c;", "2(100(89('x'),111(112(89('a'),89('b')),89('c'))))"},
        {"x = a = b = c;", "2(100(89('x'),113(89('a'),113(89('b'),89('c')))))"},
        {"x = a - (b - c);", "2(100(89('x'),112(89('a'),112(89('b'),89('c')))))"},
        // The multiplicative level holds the comparisons; it groups left.
        {"x = a * b / c;", "2(100(89('x'),123(122(89('a'),89('b')),89('c'))))"},
        {"x = a + b > c;", "2(100(89('x'),111(89('a'),118(89('b'),89('c')))))"},
        {"x = a == b && c;", "2(100(89('x'),127(116(89('a'),89('b')),89('c'))))"},
        {"x = a << 2 >> 1 % 3;", "2(100(89('x'),126(125(124(89('a'),2),1),3)))"},
        {"x = a ^ b;", "2(100(89('x'),135(89('a'),89('b'))))"},
        {"x = a & b;", "2(100(89('x'),128(89('a'),89('b'))))"},
        {"x = a != b <= c >= d < e;", "2(100(89('x'),119(120(121(117(89('a'),89('b')),89('c')),89('d')),89('e'))))"},
        // || and | bind tighter than the comparisons.
        {"x = a < b || c;", "2(100(89('x'),119(89('a'),133(89('b'),89('c')))))"},
        {"x = a | b | c;", "2(100(89('x'),134(134(89('a'),89('b')),89('c'))))"},
        {"x = a ? 1 : 2;", "2(100(89('x'),114(89('a'),1,2)))"},
        {"x = a IN (1, 2);", "2(100(89('x'),115(89('a'),1,2)))"},
        // Unary operators.
        {"x = -y;", "2(100(89('x'),129(89('y'))))"},
        {"x = +y;", "2(100(89('x'),89('y')))"},
        {"x = ~y;", "2(100(89('x'),130(89('y'))))"},
        {"x = !y;", "2(100(89('x'),136(89('y'))))"},
        {"x = y++;", "2(100(89('x'),131(89('y'))))"},
        {"x = y--;", "2(100(89('x'),132(89('y'))))"},
        {"x = ++y;", "2(100(89('x'),137(89('y'))))"},
        {"x = --y[2];", "2(100(89('x'),138(89('y',219(2)))))"},
        // Casts and calls.
        {"x = (ze_int_t) y;", "2(100(89('x'),142(89('y'))))"},
        {"x = (ze_float_t) 1;", "2(100(89('x'),141(1)))"},
        {"x = (ze_char_t) y;", "2(100(89('x'),144(89('y'))))"},
        {"x = (a + b) * c;", "2(100(89('x'),122(111(89('a'),89('b')),89('c'))))"},
        {"x = f(1, 2);", "2(100(89('x'),218('f',220(222(1),222(2)))))"},
        {"x = p::f();", "2(100(89('x'),218(5('p','f'),220())))"},
        {"x = *v;", "2(100(89('x'),223(89('v'))))"},
        {"x = *v();", "2(100(89('x'),218(223(89('v')),220())))"},
        // Intrinsics and literals.
        {"x = STRLEN('abc');", "2(100(89('x'),178('abc')))"},
        {"x = CONCAT('a', 1, 2.5);", "2(100(89('x'),139('a',1,2.5f)))"},
        {"x = 'a' 'b' 'c';", "2(100(89('x'),139('a','b','c')))"},
        {"x = TODAY();", "2(100(89('x'),157()))"},
        {"x = SUCCESS;", "2(100(89('x'),62()))"},
        {"x = MIN(1, 2, 3);", "2(100(89('x'),155(1,2,3)))"},
        {"x = SUBSTR(s, 1, 2);", "2(100(89('x'),173(89('s'),1,2)))"},
        {"x = EXISTS(a.b);", "2(100(89('x'),159(89('a','b'))))"},
        {"x = PROCEDURE_EXISTS(p::q);", "2(100(89('x'),160(5('p','q'))))"},
        {"x = FORMAT(1, '%d');", "2(100(89('x'),43(1,'%d')))"},
        {"x = 0x1F;", "2(100(89('x'),31))"},
        {"x = 1.5;", "2(100(89('x'),1.5f))"},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> shapes;
        // The status is checked apart from the shape, so a row that fails to parse reports its
        // error number as well as the missing tree.
        EXPECT_EQ(zekb_test::Status_of([&] { shapes = Shapes(c.text); }), 0);
        ZEMM_Message::Purge();
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0], c.shape);
    }
}

// Covers how characters become tokens. Unlike the tables above, this one also holds a row that
// must be refused, so the loop has two ways to end a row.
TEST_F(GrammarTest, LexicalConventions)
{
    // "SYNTAX" in the shape column is a marker for a refused text, not a tree. Mind the two levels
    // of escapes: 'a\\tb' reaches the parser as a backslash and a t, while the expected 'a\tb'
    // already holds a real tab, so the row passes only if the parser translates the escape.
    const ShapeCase cases[] = {
        // Keywords in any case, names keep theirs.
        {"if (Abc) Print \"x\";", "2(85(89('Abc'),2(27('x'))))"},
        // A keyword where only a name fits is a name.
        {"x = rules;", "2(100(89('x'),89('rules')))"},
        {"rules = 1;", "2(100(89('rules'),1))"},
        // Both comment forms; a comment may span lines.
        {"x = /* one\n two */ 1; // rest", "2(100(89('x'),1))"},
        // Backslash escapes are translated.
        {"x = 'a\\tb';", "2(100(89('x'),'a\tb'))"},
        // Two operator characters form one token.
        {"x <<= 1;", "SYNTAX"},
        // A statement that is not complete continues on the next line.
        {"x =\n 1\n ;", "2(100(89('x'),1))"},
        {"RULE r()\n{\n x = 1;\n}", "4(6(5('r'),8(),1(2(100(89('x'),1))),2(9())))"},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> shapes;
        const long status = zekb_test::Status_of([&] { shapes = Shapes(c.text); });
        // Placed ahead of the branch so that both accepted and refused rows leave no message
        // behind for the next one.
        ZEMM_Message::Purge();
        // The conversion to std::string compares characters; == on two char pointers would compare
        // addresses.
        if (std::string(c.shape) == "SYNTAX") {
            EXPECT_EQ(status, 7064);
            // A refused text yields no trees, so the checks on shapes below would fail for it.
            continue;
        }
        EXPECT_EQ(status, 0);
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0], c.shape);
    }
}

TEST_F(GrammarTest, OneTopLevelStatementPerLine)
{
    // The first statement is correct by itself; the second one on the same line makes the text a
    // syntax error.
    EXPECT_EQ(zekb_test::Status_of([] { Shapes("x = 1; y = 2;"); }), 7064);
    // Clears what the refused line left pending before the next text is parsed.
    ZEMM_Message::Purge();
    // Inside braces any number of statements share a line; lines carry one
    // statement each.
    const auto shapes = Shapes("{ x = 1; y = 2; }\nz = 3;\n");
    // The braces and both statements inside them count as one tree, and the second line gives the
    // other.
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[1], "2(100(89('z'),3))");
}

// Passes true to Shapes to have the trees optimized. The rows cover both what must fold and what
// must stay as it is, since a fold that changes the result at run time would be an error.
TEST_F(GrammarTest, OptimizerFoldsAndDropsWhatItMay)
{
    // Folding works from the inside out, and results feed the next rule: 1 - 1 folds to zero
    // first, and only then does the assignment of zero turn into the clearing node 46. An operand
    // that cannot fold also stops the nodes around it, so ('1,000' * 2) + 1 keeps both operators.
    // The subtraction rows depend on grouping to the left: 10 - 4 - 3 is 6 - 3 = 3, where grouping
    // to the right would give 10 - 1 = 9. In CONCAT a float is written with two decimals, so 2.5
    // becomes 2.50.
    const ShapeCase cases[] = {
        // The statement wrapper goes; constant arithmetic becomes a float.
        {"x = 1 + 2;", "100(89('x'),3f)"},
        {"x = 10 - 4 - 3;", "100(89('x'),3f)"},
        {"x = 10 - 4 + 3;", "100(89('x'),9f)"},
        {"x = 2 * 3 / 4;", "100(89('x'),1.5f)"},
        {"x = (1 + 2) * y;", "100(89('x'),122(3f,89('y')))"},
        {"x = y + 1;", "100(89('x'),111(89('y'),1))"},
        // Texts fold when they are numbers; any other stays for run time.
        {"x = '5' * 2;", "100(89('x'),10f)"},
        {"x = 'n/a' * 2;", "100(89('x'),122('n/a',2))"},
        {"x = 'abc' + 'def';", "100(89('x'),111('abc','def'))"},
        {"x = ('1,000' * 2) + 1;", "100(89('x'),111(122('1,000',2),1))"},
        {"x = 1 / '5%';", "100(89('x'),123(1,'5%'))"},
        // Whole literals beyond the int range fold with their value.
        {"x = 0 - 2147483648;", "100(89('x'),-2.14748e+09f)"},
        {"x = -3000000000;", "100(89('x'),-3e+09f)"},
        {"x = -2147483648;", "100(89('x'),-2147483648)"},
        // Negation of a number folds into the leaf.
        {"x = -5;", "100(89('x'),-5)"},
        {"x = -2.5;", "100(89('x'),-2.5f)"},
        {"x = -y;", "100(89('x'),129(89('y')))"},
        // Assigning zero or an empty text clears the target.
        {"x = 0;", "46(89('x'))"},
        {"x = 0.0;", "46(89('x'))"},
        {"x = -0.0;", "46(89('x'))"},
        {"x = '';", "46(89('x'))"},
        {"x = 1 - 1;", "46(89('x'))"},
        // PRINT and the buffer statements do nothing.
        {"PRINT x;", "3(89('x'))"},
        {"DEBUG;", "3()"},
        {"LOAD_BUFFER a", "3(211('a'))"},
        // Concatenation of literals folds; a one-argument CONCAT unwraps.
        {"x = 'a' 'b';", "100(89('x'),'ab')"},
        {"x = CONCAT('a', 1, 2.5);", "100(89('x'),'a12.50')"},
        {"x = CONCAT(y);", "100(89('x'),89('y'))"},
        {"x = CONCAT('a', y);", "100(89('x'),139('a',89('y')))"},
        // A block of one statement becomes the statement.
        {"{ x = 1; }", "100(89('x'),1)"},
        {"{ x = 1; y = 1; }", "93(100(89('x'),1),100(89('y'),1))"},
        {"IF (a) { x = 1; }", "85(89('a'),100(89('x'),1))"},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> shapes;
        EXPECT_EQ(zekb_test::Status_of([&] { shapes = Shapes(c.text, true); }), 0);
        // Has to be read before the Purge below, after which the count would say nothing about the
        // folding.
        EXPECT_EQ(ZEMM_Message::Count(), 0);  // nothing folded leaves a message
        ZEMM_Message::Purge();
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0], c.shape);
    }
    // Without SET OPTIMIZE nothing changes.
    EXPECT_EQ(Shapes("x = 1 + 2;")[0], "2(100(89('x'),111(1,2)))");
}

// Division by a constant zero must neither fail nor be left unfolded. The expected inff is the
// printed value inf followed by the f that marks a float leaf.
TEST_F(GrammarTest, ConstantDivisionFoldsAsTheInterpreterDivides)
{
    // The interpreter divides in floating point: 1 / 0 is infinite.
    EXPECT_EQ(Shapes("x = 1 / 0;", true)[0], "100(89('x'),inff)");
}

// Goes one step further than the shape tests: the folded tree is executed, and the value stored in
// the variable is checked.
TEST_F(GrammarTest, OptimizedStatementsRunWithTheirFoldedValues)
{
    // The variable has to exist before the statement runs, since assigning does not declare it
    // here. Being an int, it also makes the engine convert the folded float.
    zekb_test::Global("i", ZEKB_DT_INT);
    // Switches the optimizer on in the engine's shared state, because Run is given only the text.
    zekb::g_state.m_optimize_source = 1;
    zekb_test::Run("i = 7 - 4 + 1;");
    // Switched off again before the assertions, so that one failing and leaving the test early
    // cannot keep the optimizer on for later tests.
    zekb::g_state.m_optimize_source = 0;
    ZEKB_Var_c* i = ZEKB_Engine::Locate_variable(ZEST_String("i"), nullptr);
    ASSERT_NE(i, nullptr);
    // (7 - 4) + 1 is 4; grouping to the right would give 7 - (4 + 1) = 2.
    EXPECT_EQ(i->Int(), 4);
}

}  // namespace

namespace {

using zekb_test::Engine_access;

// Checks the callback directly and then through source text, where its answer decides which lines
// reach the parser.
TEST_F(GrammarTest, PreprocessorAsksTheEngineWhatIsDefined)
{
    // The same question is asked before and after the variable is created, which shows that the
    // answer follows the engine's variables.
    EXPECT_EQ(Engine_access::Ifdef_cb(ZEST_String("flag")), 0);
    zekb_test::Global("flag", ZEKB_DT_INT);
    EXPECT_EQ(Engine_access::Ifdef_cb(ZEST_String("flag")), 1);
    // Relies on the global created above: the block for flag is kept, the one for other is
    // dropped, and z = 1 lies outside both. Two trees remain, for x and z.
    const auto shapes = Shapes("#IFDEF flag\nx = 1;\n#ENDIF\n#IFDEF other\ny = 1;\n#ENDIF\nz = 1;\n");
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0], "2(100(89('x'),1))");
    EXPECT_EQ(shapes[1], "2(100(89('z'),1))");
}

// A define given by callback ends up as an engine variable, whose type comes from the way its
// value text is written.
TEST_F(GrammarTest, DefineCallbackRunsADefineStatement)
{
    Engine_access::Define_cb(ZEST_String("LIMIT"), ZEST_String("10"));
    // The inner quotes are part of the value text and make it a string literal. They are gone from
    // the stored value, which is checked below as report.
    Engine_access::Define_cb(ZEST_String("TITLE"), ZEST_String("'report'"));
    ZEKB_Var_c* limit = ZEKB_Engine::Locate_variable(ZEST_String("LIMIT"), nullptr);
    // Stops here if the define made no variable, as the next lines dereference the pointer.
    ASSERT_NE(limit, nullptr);
    EXPECT_TRUE(limit->Is_int());
    EXPECT_EQ(limit->Int(), 10);
    EXPECT_STREQ(ZEKB_Engine::Locate_variable(ZEST_String("TITLE"), nullptr)->String().Text(), "report");
    // Looked at after both defines: if each left an entry of its own running, the count would be
    // at least 2.
    EXPECT_EQ(ZEKB_Engine::Running_count(), 1);
}

// The order of steps is the test. A parser takes over the verify setting when its grammar is set
// up, so quiet is set up before running has the setting and nested after it.
TEST_F(GrammarTest, AParserStartedWhileAnotherEchoesTakesItsVerify)
{
    ZEKB_RuleParser running(ZEPR_SRC_BUFFER);
    Engine_access::Setup_grammar(running);
    // The shared list gets the address of a local object, so the entry must be removed before this
    // function ends.
    zekb::g_state.m_parse_list.Append(&running, ZELI_REFERENCE);
    ZEKB_RuleParser quiet(ZEPR_SRC_BUFFER);
    Engine_access::Setup_grammar(quiet);
    // A parser in the list is not enough to turn verify on; running has not been given the setting
    // yet.
    EXPECT_EQ(quiet.Verify(), 0);
    running.Set_verify();
    ZEKB_RuleParser nested(ZEPR_SRC_BUFFER);
    Engine_access::Setup_grammar(nested);
    EXPECT_NE(nested.Verify(), 0);
    // Takes the entry out while running still exists. Left in, the list would point to a destroyed
    // object when a later parser is set up.
    zekb::g_state.m_parse_list.Delete(&running);
}

// The statements share their variables and build on each other, so moving or removing one changes
// the values expected further down.
TEST_F(GrammarTest, StatementsRunThroughTheInterpreter)
{
    ZEKB_Var_c* x = zekb_test::Global("x", ZEKB_DT_INT);
    // Three elements, so the valid subscripts are 0 to 2; the text below uses both ends.
    ZEKB_Var_c* a = zekb_test::Global("a", ZEKB_DT_STRING, 3);
    zekb_test::Run("x = 1 + 2;");
    EXPECT_EQ(x->Int(), 3);  // a float sum, converted on assignment
    zekb_test::Run("x = 10 - 4 - 3;");
    EXPECT_EQ(x->Int(), 3);
    zekb_test::Run("x = 10 - 4 + 3;");
    EXPECT_EQ(x->Int(), 9);
    // Three statements on three lines in one run. The second copies one element to another of the
    // same array, and the third assigns an element to itself, which must not lose the text.
    zekb_test::Run("a[0] = 'first';\na[2] = a[0];\na[0] = a[0];");
    // Selects the element that String() reads next. The selection is kept in the variable, so it
    // has to be set again before element 0 is checked.
    a->Element(2);
    EXPECT_STREQ(a->String().Text(), "first");
    a->Element(0);
    EXPECT_STREQ(a->String().Text(), "first");
    zekb_test::Run("x = -x;");
    // x still holds 9 from the statement before the array assignments, so the negation gives -9.
    EXPECT_EQ(x->Int(), -9);
    // Statements that have finished must leave no arguments behind on the engine's stack.
    EXPECT_EQ(ZEKB_Engine::Arg_count(), 0);
    // A failing statement ends the text; its message stays pending.
    EXPECT_EQ(zekb_test::Status_of([] { zekb_test::Run("x = undeclared;"); }), 8007);
    // Must hold before Pending(0) is read. It also shows that the one failure leaves one message.
    ASSERT_EQ(ZEMM_Message::Count(), 1);
    // The message carries the same number that the run returned as its status, and its first
    // argument is the name that was not found.
    EXPECT_EQ(ZEMM_Message::Pending(0)->Id(), 8007);
    EXPECT_STREQ(ZEMM_Message::Pending(0)->Arg(0).Text(), "undeclared");
    EXPECT_STREQ(ZEMM_Message::Pending(0)->Arg(1).Text(), "interactive");
    ZEMM_Message::Purge();
    // The failing statement broke off partway, so the stack is reset to keep anything it left
    // there from later tests.
    ZEKB_Engine::Reset_stack();
}

}  // namespace
