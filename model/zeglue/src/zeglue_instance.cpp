// The package "instance" of zeglue: the writer of the analysis's
// parameter recommendations.
//
//   instance::init(), instance::release()   nothing to set up or release
//   instance::param_recommend(instance, name, value)
//                                           stores the recommended value of
//                                           the instance's parameter (the
//                                           parameter file writes it when
//                                           a finding of the session names
//                                           the instance and the parameter)
//
// The package is not among those an imported user-rule script may load;
// the writer refuses to run in restricted mode besides.
#include "zeglue.h"
#include "zeob_instanceparams.h"

namespace {

void Param_recommend(ZEKB_Link& link)
{
    zeglue::Trusted_only(link);
    link.Check_args(3, 3);
    ZEOB_InstanceParams param;
    param.Instance(zeglue::Integer(link, 0));
    param.Name(zeglue::Text(link, 1));
    param.ValueRecom(zeglue::Text(link, 2));
    param.Update_Recom();
    zeglue::Succeed(link);
}

}  // namespace

// The entry function, exported under the package's name.
extern "C" void instance()
{
    zeglue::Define("instance", "init", zeglue::Nothing);
    zeglue::Define("instance", "release", zeglue::Nothing);
    zeglue::Define("instance", "param_recommend", Param_recommend);
}
