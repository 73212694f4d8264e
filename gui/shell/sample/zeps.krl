// The sample script that Help > Load Sample runs: it makes the sample
// tuning session SAMPLE from the files beside it, the demo's order-entry
// and personnel schemas (their definition and volume files, as the tool
// exports them) and the demo workload zetune imports. The session is
// designed, not collected: it needs no target database. Loading the sample
// again replaces the sample session; a session of that name that is no
// sample is left alone, and the script fails naming it.
//
// The files lie in the directory the setting sample names, else in the
// library directory (cvnqel_zelib), where the suite installs them.

ze_char_t *directory = GETENV ('sample');
IF (directory == '') directory = GETENV ('cvnqel_zelib');

ADD_PACKAGE ('sample', 'zeglue');
ENABLE_PACKAGE ('sample');
sample::init ();
sample::session ('SAMPLE', 'DEMO', directory, 'zeps.kwf',
                 'OE', 'zeps_OE.sql', 'zeps_OE.vol',
                 'HR', 'zeps_HR.sql', 'zeps_HR.vol');
sample::release ();
DISABLE_PACKAGE ('sample');
