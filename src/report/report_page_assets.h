// The report page's fixed parts: its style sheet and its pointer script (ASCII only). The
// style sheet's "@name" marks are the palette's colours (report_colours.h), filled in by
// ReportStyle().
#pragma once

#include <string_view>

namespace qv {

// ReportStyle replaces the @name marks: t0, t1, loss, plot and v0 to v4 with colours, and band and
// outage with opacities. "@media" stays as it is because "media" is not a mark. Class names must
// match what the C++ writes: pf, gl, tk, yl, xl and pt from Grid; bd and mn with t0/t1, and ls,
// from Series; ep with v0 to v4 from Bands; verdict v0 to v2 and v5 from VerdictBlock. The style
// sheet starts #cursor and .tip hidden, and only the script shows them; print hides them.
inline constexpr std::string_view kReportStyleTemplate = R"css(
:root{--t0:@t0;--t1:@t1;--loss:@loss}
*{box-sizing:border-box}
body{margin:0 auto;max-width:1060px;padding:12px 16px 40px;font:15px/1.5 "Microsoft YaHei","PingFang SC","Noto Sans CJK SC","WenQuanYi Zen Hei",sans-serif;color:#222;background:#fff}
h1{font-size:1.5em;margin:.3em 0}
h2{font-size:1.15em;margin:1.4em 0 .4em;border-bottom:1px solid #ddd}
.meta{color:#555;margin:0}
.verdict{font-size:1.2em;font-weight:bold;padding:.6em .8em;border-left:6px solid #888;background:#f4f4f4;margin:.8em 0}
.verdict.v0{border-color:@v0;background:#fff1e6}.verdict.v1{border-color:@v1;background:#f2effa}
.verdict.v2{border-color:@v2;background:#f7f1e3}.verdict.v5{border-color:#31a354;background:#edf8ee}
ul.facts{padding-left:1.2em;margin:.3em 0}
.graph{position:relative}
svg{width:100%;height:auto;display:block;font-size:12px}
.pf{fill:@plot;stroke:#ccc}.gl{stroke:#e4e4e4}.tk{stroke:#e4e4e4}
.yl{text-anchor:end;fill:#666}.xl{text-anchor:middle;fill:#666}.pt{font-weight:bold;fill:#333}
.bd{stroke:none;opacity:@band}.bd.t0{fill:var(--t0)}.bd.t1{fill:var(--t1)}
.mn{fill:none;stroke-width:1.2}.mn.t0{stroke:var(--t0)}.mn.t1{stroke:var(--t1)}
.ls{fill:var(--loss)}
.ep{opacity:@outage}.ep.v0{fill:@v0}.ep.v1{fill:@v1}.ep.v2{fill:@v2}.ep.v3{fill:@v3}.ep.v4{fill:@v4}
#cursor{stroke:#000;stroke-width:.6;display:none}
.legend span{display:inline-block;margin-right:1em}
.sw{display:inline-block;width:.9em;height:.9em;vertical-align:-.1em;margin-right:.25em;opacity:.6}
.tip{position:absolute;display:none;pointer-events:none;background:rgba(255,255,255,.96);border:1px solid #999;padding:4px 8px;font-size:13px;white-space:pre;z-index:2}
.scroll{overflow-x:auto}
table{border-collapse:collapse;margin:.4em 0;font-size:14px}
th,td{border:1px solid #ddd;padding:3px 8px;text-align:right;white-space:nowrap}
th{background:#f0f0f0}td.l,th.l{text-align:left}
tr.v0 td.vd{color:#b3410a}tr.v1 td.vd{color:#54408a}
.note{color:#666;font-size:.9em}
@media print{body{max-width:none;font-size:10pt}.tip,#cursor{display:none!important}
h2{page-break-after:avoid}tr{page-break-inside:avoid}.scroll{overflow:visible}}
)css";

// Shows the time and both targets' values of the column under the pointer (or finger);
// marks the page as scripted so that a test can tell the script ran.
inline constexpr std::string_view kReportScript = R"js(
(function(){
var data=JSON.parse(document.getElementById('columns').textContent);
var svg=document.getElementById('axis'),tip=document.getElementById('tip'),cur=document.getElementById('cursor');
function two(n){return(n<10?'0':'')+n;}
function stamp(s){var d=new Date(s*1000);return d.getUTCFullYear()+'-'+two(d.getUTCMonth()+1)+'-'+two(d.getUTCDate())+' '+two(d.getUTCHours())+':'+two(d.getUTCMinutes())+':'+two(d.getUTCSeconds());}
function part(name,c,o){var n=c[o+4]+c[o+3];if(!n)return name+'\uff1a\u65e0\u8bb0\u5f55';
var t=name+'\uff1a';if(c[o+4])t+=c[o]+'~'+c[o+1]+'ms \u5e73\u5747 '+c[o+2]+'ms';return t+' \u4e22\u5305 '+c[o+3]+'/'+n;}
function show(ev){if(!data.cols.length||!svg)return;var r=svg.getBoundingClientRect();
var vx=(ev.clientX-r.left)*data.width/r.width;var share=(vx-data.left)/data.plot;
if(share<0||share>1){hide();return;}
var sec=data.origin+Math.floor(share*(data.end-data.origin));var i=Math.min(data.cols.length-1,Math.floor((sec-data.origin)/data.step));
var c=data.cols[i],from=data.origin+i*data.step,to=Math.min(from+data.step,data.end)-1;
tip.textContent=stamp(from)+(to>from?' ~ '+stamp(to).slice(11):'')+'\n'+part('IP',c,0)+'\n'+part('\u5916\u7f51',c,5);
var g=svg.parentNode.getBoundingClientRect();tip.style.display='block';
var x=ev.clientX-g.left+12;if(x+tip.offsetWidth>g.width)x=Math.max(0,ev.clientX-g.left-tip.offsetWidth-12);
tip.style.left=x+'px';tip.style.top=(ev.clientY-g.top+12)+'px';
var cx=data.left+(from-data.origin+data.step/2)/(data.end-data.origin)*data.plot;cur.setAttribute('x1',cx);cur.setAttribute('x2',cx);cur.style.display='block';}
function hide(){tip.style.display='none';cur.style.display='none';}
if(svg){svg.addEventListener('pointermove',show);svg.addEventListener('pointerdown',show);svg.addEventListener('pointerleave',hide);}
document.documentElement.setAttribute('data-script','ready');
})();
)js";

}  // namespace qv
